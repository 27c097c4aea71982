#include "pdf/PageMap.h"

#include <algorithm>
#include <unordered_set>

namespace quarrylume::pdf {

namespace {

// A Pages node being walked: it serves page indexes [first, first + limit).
struct Node {
    pdf_obj *node;
    int first;
    int limit;
    pdf_obj *kids = nullptr;
    int kidCount = 0;
    int nextKid = 0;
    int offset = 0; // index within the node of the next kid's first page
};

// As the engine tells a node from a page: by its Type, else by its Kids without a MediaBox.
bool isPageTreeNode(fz_context *ctx, pdf_obj *kid, pdf_obj *type)
{
    if (type)
        return pdf_name_eq(ctx, type, PDF_NAME(Pages));
    return pdf_dict_get(ctx, kid, PDF_NAME(Kids)) && !pdf_dict_get(ctx, kid, PDF_NAME(MediaBox));
}

} // namespace

PageMap PageMap::build(fz_context *ctx, pdf_document *doc, int pageCount)
{
    PageMap map;
    if (pageCount <= 0)
        return map;
    std::vector<int> objects(static_cast<size_t>(pageCount), MISSING);
    bool countsHold = true;
    bool negativeCount = false;
    // Iterative, so a deep tree cannot exhaust the stack; `onPath` holds the
    // nodes from the root down, as the engine marks them against cycles.
    std::vector<Node> path;
    std::unordered_set<int> onPath;
    bool failed = false;
    fz_try(ctx)
    {
        pdf_obj *root = pdf_dict_getp(ctx, pdf_trailer(ctx, doc), "Root/Pages");
        if (!root)
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot find page tree");
        if (pdf_dict_get_int(ctx, root, PDF_NAME(Count)) != pageCount)
            countsHold = false;
        path.push_back(Node{root, 0, pageCount});
        bool entering = true;
        while (!path.empty() && !negativeCount) {
            Node &top = path.back();
            if (entering) {
                entering = false;
                const int number = pdf_to_num(ctx, top.node);
                top.kids = pdf_dict_get(ctx, top.node, PDF_NAME(Kids));
                top.kidCount = pdf_array_len(ctx, top.kids);
                // An empty node and a cycle leave the node's pages missing.
                if (top.kidCount == 0 || (number > 0 && !onPath.insert(number).second)) {
                    countsHold = false;
                    top.kidCount = 0;
                    top.node = nullptr; // not on the path
                }
            }
            if (top.nextKid == top.kidCount || top.offset >= top.limit) {
                if (top.nextKid != top.kidCount || top.offset != top.limit)
                    countsHold = false; // kids beyond its count, or fewer pages than it
                if (top.node)
                    onPath.erase(pdf_to_num(ctx, top.node));
                path.pop_back();
                continue;
            }
            pdf_obj *kid = pdf_array_get(ctx, top.kids, top.nextKid++);
            pdf_obj *type = pdf_dict_get(ctx, kid, PDF_NAME(Type));
            if (!isPageTreeNode(ctx, kid, type)) {
                objects[static_cast<size_t>(top.first + top.offset)] = pdf_to_num(ctx, kid);
                ++top.offset;
                continue;
            }
            const int count = pdf_dict_get_int(ctx, kid, PDF_NAME(Count));
            if (count < 0) {
                negativeCount = true; // counts that go back: no simple map
                continue;
            }
            const int take = std::min(count, top.limit - top.offset);
            if (take < count)
                countsHold = false;
            const int first = top.first + top.offset;
            // A count past the node's end ends the node; adding all of it could overflow.
            top.offset += take;
            if (take > 0) {
                path.push_back(Node{kid, first, take});
                entering = true;
            }
        }
    }
    fz_catch(ctx) { failed = true; }
    if (failed || negativeCount)
        return map;
    map.m_objects = std::move(objects);
    map.m_available = true;
    map.m_countsHold = countsHold
        && std::none_of(map.m_objects.cbegin(), map.m_objects.cend(), [](int number) { return number <= DIRECT; });
    return map;
}

pdf_obj *PageMap::lookup(fz_context *ctx, pdf_document *doc, int pageIndex) const
{
    if (!m_available || pageIndex < 0 || static_cast<size_t>(pageIndex) >= m_objects.size())
        return pdf_lookup_page_obj(ctx, doc, pageIndex);
    const int number = m_objects[static_cast<size_t>(pageIndex)];
    if (number == MISSING)
        fz_throw(ctx, FZ_ERROR_GENERIC, "cannot find page %d in page tree", pageIndex + 1);
    if (number == DIRECT)
        return pdf_lookup_page_obj(ctx, doc, pageIndex);
    // Resolved as the engine's Kids entry would be: an object that cannot be
    // loaded is null. The document's cross-reference keeps what it resolves to.
    pdf_obj *reference = pdf_new_indirect(ctx, doc, number, 0);
    pdf_obj *page = pdf_resolve_indirect(ctx, reference);
    pdf_drop_obj(ctx, reference);
    return page;
}

} // namespace quarrylume::pdf
