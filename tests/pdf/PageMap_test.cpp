// The page map must find, for every page, what the engine's own lookup finds.

#include "pdf/PageMap.h"

#include "pdf/PageCount.h"
#include "support/PdfFileLayout.h"
#include "support/PdfMutations.h"
#include "support/TestScale.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

// Lets a unique_ptr own the context. The context has to go last, as dropping the document, stream
// and buffer still needs it.
struct ContextDeleter {
    void operator()(fz_context *ctx) const { fz_drop_context(ctx); }
};

// What a lookup gives: the page's object (resolved), or none when it throws.
using Found = std::optional<pdf_obj *>;

// Resolving turns a reference into the object it stands for, so two lookups can be compared by
// pointer. The pointer is borrowed from the document and is not dropped here.
Found engineLookup(fz_context *ctx, pdf_document *doc, int page)
{
    pdf_obj *object = nullptr;
    bool failed = false;
    fz_try(ctx) { object = pdf_resolve_indirect(ctx, pdf_lookup_page_obj(ctx, doc, page)); }
    fz_catch(ctx) { failed = true; }
    // `object` is read when nothing was thrown and not otherwise: fz_try rests on setjmp, and a
    // local changed inside the block has no reliable value after a throw. A null object without a
    // throw still counts as found.
    return failed ? Found() : Found(object);
}

// Takes the same steps as engineLookup, so a difference between the two results comes from the
// map's lookup.
Found mapLookup(fz_context *ctx, pdf_document *doc, const pdf::PageMap &map, int page)
{
    pdf_obj *object = nullptr;
    bool failed = false;
    fz_try(ctx) { object = pdf_resolve_indirect(ctx, map.lookup(ctx, doc, page)); }
    fz_catch(ctx) { failed = true; }
    return failed ? Found() : Found(object);
}

// Every page; each engine lookup walks the tree, so sanitized builds take a
// long file's pages at a stride, its last page included.
std::vector<int> pagesToCheck(int count)
{
    const int step = count > 256 ? scaleForBuild(1, 7) : 1;
    std::vector<int> pages;
    for (int page = 0; page < count; page += step)
        pages.push_back(page);
    // With 300 pages and a stride of 7 the loop ends at 294, so 299 is added here. The test for
    // count > 0 comes first because back() must not be called on an empty vector.
    if (count > 0 && pages.back() != count - 1)
        pages.push_back(count - 1);
    return pages;
}

// The defaults describe a file that could not be opened; the other fields are filled in when
// `opened` becomes true.
struct Checked {
    bool opened = false;
    bool available = false;
    bool countsHold = false;
    int pageCount = 0;
};

// Opens `bytes`, builds the map and compares every page's lookup with the engine's.
Checked compareLookups(const QByteArray &bytes)
{
    Checked checked;
    std::unique_ptr<fz_context, ContextDeleter> owned(fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT));
    fz_context *ctx = owned.get();
    // Damaged files make the engine report a great deal; without callbacks that stays out of the
    // test output.
    fz_set_error_callback(ctx, nullptr, nullptr);
    fz_set_warning_callback(ctx, nullptr, nullptr);
    pdf_document *doc = nullptr;
    fz_buffer *buffer = nullptr;
    fz_stream *stream = nullptr;
    int count = 0;
    bool failed = false;
    // Keeps the three pointers valid after a throw. They are set inside fz_try and dropped after
    // it, and without fz_var the drops could see old values. `count` needs none, being read after
    // success alone.
    fz_var(doc);
    fz_var(buffer);
    fz_var(stream);
    fz_try(ctx)
    {
        buffer = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char *>(bytes.constData()),
                                                static_cast<size_t>(bytes.size()));
        stream = fz_open_buffer(ctx, buffer);
        doc = pdf_open_document_with_stream(ctx, stream);
        count = pdf::plausiblePageCount(ctx, doc);
    }
    fz_catch(ctx) { failed = true; }
    if (!failed) {
        checked.opened = true;
        checked.pageCount = count;
        // Runs outside fz_try, where an engine error would find no handler and end the process, so
        // build has to deal with its own.
        const pdf::PageMap map = pdf::PageMap::build(ctx, doc, count);
        checked.available = map.isAvailable();
        checked.countsHold = map.countsHold();
        const std::vector<int> pages = pagesToCheck(count);
        for (const int page : pages) {
            // The engine must still walk the tree here. Once pdf_load_page_tree has run below, the
            // same call answers from the engine's map, so this comparison has to come first.
            const Found expected = engineLookup(ctx, doc, page);
            const Found found = mapLookup(ctx, doc, map, page);
            // Both lookups have to find something or both have to throw. The objects are compared
            // only when both exist, and by pointer, so an equal copy would not pass.
            EXPECT_EQ(found.has_value(), expected.has_value()) << "page " << page;
            if (found && expected)
                EXPECT_EQ(*found, *expected) << "page " << page;
        }
        // Where the counts hold, the engine's own map finds the same pages as its walk.
        bool engineMap = false;
        if (map.countsHold()) {
            fz_try(ctx)
            {
                pdf_load_page_tree(ctx, doc);
                engineMap = true;
            }
            // If the engine cannot load its own map, the second comparison is left out; that is
            // not a test failure.
            fz_catch(ctx) {}
        }
        if (engineMap) {
            for (const int page : pages) {
                const Found expected = mapLookup(ctx, doc, map, page);
                const Found found = engineLookup(ctx, doc, page);
                EXPECT_EQ(found.has_value(), expected.has_value()) << "engine map, page " << page;
                if (found && expected)
                    EXPECT_EQ(*found, *expected) << "engine map, page " << page;
            }
            // Undoes pdf_load_page_tree, hence inside the branch that runs when loading succeeded.
            pdf_drop_page_tree(ctx, doc);
        }
    }
    // Reached after a failed open too; the drop functions accept null, so whatever was created is
    // released and the rest is passed over.
    pdf_drop_document(ctx, doc);
    fz_drop_stream(ctx, stream);
    fz_drop_buffer(ctx, buffer);
    return checked;
}

QByteArray page(int parent)
{
    return "<< /Type /Page /Parent " + pdfReference(parent) + " /MediaBox [0 0 612 792] >>";
}

// Objects 1 catalog, 2 root; `bodies` from 3 on.
QByteArray tree(const QByteArray &root, std::vector<QByteArray> bodies)
{
    // The bodies follow the two inserted here, so the first one is object 3. In "flat" the three
    // pages become 3, 4 and 5, the numbers its Kids array names.
    bodies.insert(bodies.begin(), {"<< /Type /Catalog /Pages 2 0 R >>", root});
    return pdfFile(bodies, " /Root 1 0 R");
}

} // namespace

TEST(PageMap, FindsWhatTheEngineFindsInTreesOfEveryShape)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool countsHold;
    };
    // `countsHold` says whether each Count agrees with what is below it, not whether lookups work.
    // In "inner counts that lie both ways" the nodes claim 3 and 1 but hold two pages each; the
    // sum still fits the root's 4, so checking the root alone would miss it. A missing object or
    // one of another type counts as one page, so those trees hold. 2147483647 is the largest
    // 32-bit int: adding even one page to it overflows.
    const std::vector<Case> cases = {
        {"flat", tree("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>", {page(2), page(2), page(2)}), true},
        {"balanced",
         tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 >>",
              {"<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>",
               "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 2 >>", page(3), page(3), page(4), page(4)}),
         true},
        {"inner counts that lie both ways",
         tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 4 >>",
              {"<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 3 >>",
               "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R 8 0 R] /Count 1 >>", page(3), page(3), page(4), page(4)}),
         false},
        {"a root that claims more than it has",
         tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>", {page(2), page(2)}), false},
        {"a root that claims less than it has",
         tree("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 2 >>", {page(2), page(2), page(2)}), false},
        {"a kid that is no object (page 2 missing)",
         tree("<< /Type /Pages /Kids [3 0 R 9 0 R 4 0 R] /Count 3 >>", {page(2), page(2)}), true},
        {"an inner node that is the root again",
         tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 >>",
              {page(2), "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 2 >>"}),
         false},
        {"an inner node with a negative count",
         tree("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 2 >>",
              {page(2), "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R] /Count -1 >>", page(2), page(4)}),
         false},
        {"an empty inner node",
         tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", {"<< /Type /Pages /Kids [] /Count 1 >>", page(2)}),
         false},
        {"a direct page and an untyped inner node",
         tree("<< /Type /Pages /Kids [<< /Type /Page /MediaBox [0 0 100 100] >> 3 0 R] /Count 3 >>",
              {"<< /Kids [4 0 R 5 0 R] /Count 2 >>", page(3), page(3)}),
         false},
        {"a kid of another type", tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>", {page(2), "<< /Type /Font >>"}),
         true},
        {"an inner node whose count overflows what follows it",
         tree("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
              {page(2), "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R] /Count 2147483647 >>", page(2), page(4)}),
         false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const Checked checked = compareLookups(test.bytes);
        ASSERT_TRUE(checked.opened);
        EXPECT_GT(checked.pageCount, 0);
        // Whether a map is available for the negative count is left open; its lookups are compared
        // all the same.
        if (std::string(test.name).find("negative") == std::string::npos)
            EXPECT_TRUE(checked.available);
        EXPECT_EQ(checked.countsHold, test.countsHold);
    }
}

TEST(PageMap, FindsWhatTheEngineFindsInEveryDamagedAndStrangeFile)
{
    for (const PdfVariant &variant : allPdfVariants()) {
        // compareLookups works on bytes, so variants marked as directories are passed over.
        if (variant.directory)
            continue;
        SCOPED_TRACE(variant.name.toStdString());
        // The result is not looked at because some variants may not open at all. For those that
        // do, the expectations inside compareLookups are the test.
        compareLookups(variant.bytes);
    }
}
