#include "pdf/PageCount.h"

namespace quarrylume::pdf {

namespace {

bool pageExists(fz_context *ctx, pdf_document *doc, int pageIndex)
{
    pdf_obj *page = nullptr;
    fz_var(page);
    fz_try(ctx) { page = pdf_lookup_page_obj(ctx, doc, pageIndex); }
    fz_catch(ctx) { page = nullptr; }
    return page != nullptr;
}

} // namespace

int plausiblePageCount(fz_context *ctx, pdf_document *doc)
{
    const int claimed = pdf_count_pages(ctx, doc);
    if (claimed <= 0)
        return 0;
    const int objects = pdf_xref_len(ctx, doc); // every page is an object of its own
    if (claimed <= objects)
        return claimed;
    // Pages [0, low) exist; page `high` does not.
    int low = 0;
    int high = objects;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (pageExists(ctx, doc, middle))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace quarrylume::pdf
