#include "reader/DocumentLayout.h"

#include "pdf/Document.h"
#include "reader/PDFViewerController.h"

namespace quarrylume {

DocumentLayout DocumentLayout::read(const pdf::Document &document)
{
    DocumentLayout layout;
    const int count = document.pageCount();
    layout.pageSizes.reserve(count);
    for (int i = 0; i < count; ++i)
        layout.pageSizes.append(document.pageSize(i));
    layout.outline = PDFViewerController::buildOutline(document.outline());
    return layout;
}

} // namespace quarrylume
