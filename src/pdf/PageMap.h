#pragma once

// Internal to the pdf layer.

#include "pdf/Engine.h"

#include <vector>

namespace quarrylume::pdf {

// Where every page's object is in the page tree, found in one walk of it.
// The engine looks a page up by walking its tree from the root, which for a
// flat tree of n pages costs n steps per page; reading every page's size that
// way is quadratic.
//
// The walk finds what that lookup finds for each page, damaged trees included:
// a page whose Kids entry is no page object still maps to that entry, a page
// that its tree's counts leave out or a cycle hides is missing. A tree whose
// counts are negative, or that cannot be walked, gives no map, and pages are
// then looked up one by one.
class PageMap {
public:
    // Walks the tree for pages [0, pageCount). Never throws.
    static PageMap build(fz_context *ctx, pdf_document *doc, int pageCount);

    bool isAvailable() const { return m_available; }
    // Whether every count in the tree holds (each node has as many pages as it
    // says): then the engine's own page map (pdf_load_page_tree), where it can
    // be made, finds the same pages.
    bool countsHold() const { return m_countsHold; }
    // The page's object, or null for a page the tree does not have. With no
    // map, or for a page that is a direct object, the engine looks it up.
    // Call inside engine::guarded(); the object is borrowed from the document.
    pdf_obj *lookup(fz_context *ctx, pdf_document *doc, int pageIndex) const;

private:
    static constexpr int MISSING = -1;
    static constexpr int DIRECT = 0; // not an object of its own: looked up by the engine

    std::vector<int> m_objects; // object number of each page's Kids entry
    bool m_available = false;
    bool m_countsHold = false;
};

} // namespace quarrylume::pdf
