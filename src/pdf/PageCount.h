#pragma once

// Internal to the pdf layer.

#include "pdf/Engine.h"

namespace quarrylume::pdf {

// The page count of a document whose page tree may lie about it. A claim the
// file could hold (one page per object at most) is kept, and a page that then
// cannot be found is an engine error when it is loaded. A claim beyond that
// (two billion pages in a small file) gives the longest run of findable pages
// from the first instead; a claim that is not positive gives none, as the
// engine then loads no page. Call inside engine::guarded().
int plausiblePageCount(fz_context *ctx, pdf_document *doc);

} // namespace quarrylume::pdf
