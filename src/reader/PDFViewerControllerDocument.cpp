#include "reader/PDFViewerController.h"

#include "reader/PassageLocator.h"
#include "reader/PdfView.h"

#include <QMetaObject>

namespace quarrylume {

void PDFViewerController::setDocument(std::shared_ptr<pdf::Document> document)
{
    DocumentLayout layout = document ? DocumentLayout::read(*document) : DocumentLayout();
    setDocument(std::move(document), std::move(layout));
}

void PDFViewerController::setDocument(std::shared_ptr<pdf::Document> document, DocumentLayout layout)
{
    const int count = document ? document->pageCount() : 0;
    if (m_pdfView)
        m_pdfView->setDocument(std::move(document), std::move(layout.pageSizes));
    QMetaObject::invokeMethod(
        this,
        [this, tree = std::move(layout.outline), count] {
            setOutline(tree);
            setPageCount(count);
        },
        Qt::QueuedConnection);
}

QList<OutlineElement> PDFViewerController::buildOutline(const QList<pdf::OutlineItem> &children)
{
    QList<OutlineElement> elements;
    elements.reserve(children.size());
    for (const pdf::OutlineItem &child : children) {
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
    if (!document || page < 1 || page > document->pageCount())
        return;
    const int pageIndex = int(page - 1);
    if (const std::optional<pdf::Selection> selection = passage::locatePassage(text, *document, pageIndex)) {
        m_pdfView->setCurrentSelection(*selection, true);
        m_pdfView->goToSelection(*selection);
        return;
    }
    m_pdfView->goToPage(pageIndex);
}

} // namespace quarrylume
