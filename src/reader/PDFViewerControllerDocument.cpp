/*
 * Hands a loaded document to the view and publishes its outline and page count, then ends the
 * loading state, which starts a search that waited for the document. The outline comes from the
 * layout passed in, from the renderer's outlineRead signal, or from a direct read when no renderer
 * is left. A passage jump selects the located text or, failing that, goes to its page.
 */
#include "reader/PDFViewerController.h"

#include "model/Error.h"
#include "reader/PassageLocator.h"
#include "reader/PdfPageRenderer.h"
#include "reader/PdfView.h"

#include <QMetaObject>

namespace quarrylume {

void PDFViewerController::documentLoadStarted()
{
    m_documentLoading = true;
}

void PDFViewerController::documentLoadFailed()
{
    endDocumentLoad();
}

void PDFViewerController::setDocument(std::shared_ptr<pdf::Document> document)
{
    DocumentLayout layout = document ? DocumentLayout::read(*document) : DocumentLayout();
    setDocument(std::move(document), std::move(layout));
}

void PDFViewerController::setDocument(std::shared_ptr<pdf::Document> document, DocumentLayout layout,
                                      std::unique_ptr<PdfPageRenderer> renderer)
{
    // The count, the renderer pointer and the second reference are taken before the moves below
    // empty `document` and `renderer`.
    const int count = document ? document->pageCount() : 0;
    // An outline still on its way for the previous document must not replace this one's.
    disconnect(m_outlineArrival);
    // The renderer that read the layout: this one, or the one drawing the pages shown ahead.
    const QPointer<PdfPageRenderer> layoutReader = renderer ? renderer.get() : m_pdfView ? m_pdfView->renderer() : nullptr;
    const std::shared_ptr<pdf::Document> shown = document;
    if (m_pdfView)
        m_pdfView->setDocument(std::move(document), std::move(layout.pageSizes), std::move(renderer));
    if (!layout.complete) {
        if (layoutReader) {
            // The rest of the layout, outline last, comes from the renderer's thread. It may
            // come before the turn below, so the page count is set first: the outline ends the load.
            m_outlineArrival = connect(layoutReader, &PdfPageRenderer::outlineRead, this,
                                       [this, count](const QList<OutlineElement> &outline) {
                                           setPageCount(count);
                                           setOutline(outline);
                                       });
        } else if (shown) {
            // The view could not keep that renderer (the file changed meanwhile): read it here.
            layout.outline = DocumentLayout::readOutline(*shown);
            layout.complete = true;
        }
    }
    QMetaObject::invokeMethod(
        this,
        [this, tree = std::move(layout.outline), complete = layout.complete, count] {
            if (complete)
                setOutline(tree);
            setPageCount(count);
        },
        Qt::QueuedConnection);
    // Comes after the view has its document: a waiting search starts from here and would end with
    // empty results without one.
    endDocumentLoad();
}

QList<OutlineElement> PDFViewerController::buildOutline(const QList<pdf::OutlineItem> &children)
{
    QList<OutlineElement> elements;
    elements.reserve(children.size());
    for (const pdf::OutlineItem &child : children) {
        // Depth first: the children's elements are built before their parent's, and a leaf gets no
        // list rather than an empty one.
        QList<OutlineElement> grandchildren = buildOutline(child.children);
        elements.append(OutlineElement{
            QUuid::createUuid(),
            child.label.value_or(tr("Page")),
            child.destination,
            grandchildren.isEmpty() ? std::nullopt : std::optional(std::move(grandchildren)),
        });
    }
    return elements;
}

void PDFViewerController::jumpToPassage(const QString &text, qint64 page)
{
    if (!m_pdfView)
        return;
    const std::shared_ptr<pdf::Document> document = m_pdfView->document();
    // Pages count from 1 here and from 0 in the view: of 10 pages, 10 becomes index 9, while 0 and
    // 11 do nothing. Checking the 64-bit value first keeps the cast to int in range.
    if (!document || page < 1 || page > document->pageCount())
        return;
    const int pageIndex = int(page - 1);
    std::optional<pdf::Selection> selection;
    try {
        selection = passage::locatePassage(text, *document, pageIndex);
    } catch (const Error &error) {
        // The selection stays empty after a read error, so the jump still goes to the page.
        m_pdfView->reportUnreadablePage(pageIndex, error);
    }
    if (selection) {
        m_pdfView->setCurrentSelection(*selection, true);
        m_pdfView->goToSelection(*selection);
        return;
    }
    m_pdfView->goToPage(pageIndex);
}

} // namespace quarrylume
