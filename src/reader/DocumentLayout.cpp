#include "reader/DocumentLayout.h"

#include "model/Console.h"
#include "model/Error.h"
#include "pdf/Document.h"
#include "reader/PDFViewerController.h"

#include <algorithm>

namespace quarrylume {

DocumentLayout DocumentLayout::read(const pdf::Document &document)
{
    DocumentLayout layout;
    layout.pageSizes = readPageSizes(document);
    layout.outline = readOutline(document);
    layout.file = document.fileIdentity();
    return layout;
}

QList<QSizeF> DocumentLayout::readPageSizes(const pdf::Document &document)
{
    PageSizeReader reader(document);
    // A single run lets unreadable leading pages borrow from the first readable page anywhere in
    // the document.
    return reader.readNext(reader.pageCount());
}

QList<OutlineElement> DocumentLayout::readOutline(const pdf::Document &document)
{
    try {
        return PDFViewerController::buildOutline(document.outline());
    } catch (const Error &error) {
        printLine(QStringLiteral("Could not read the outline of %1: %2").arg(document.path(), error.description()));
        return {};
    }
}

void DocumentLayout::replaceSizes(int firstPage, const QList<QSizeF> &sizes)
{
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const qsizetype page = firstPage + i;
        // With 10 pages, three sizes from page 8 fill pages 8 and 9, and the third is dropped.
        if (page >= 0 && page < pageSizes.size())
            pageSizes[page] = sizes[i];
    }
}

PageSizeReader::PageSizeReader(const pdf::Document &document)
    : m_document(document), m_pageCount(document.pageCount())
{
}

PageSizeReader::~PageSizeReader() = default;

QList<QSizeF> PageSizeReader::readNext(int count)
{
    const int end = std::min(m_pageCount, m_pagesRead + std::max(count, 0));
    QList<std::optional<QSizeF>> run;
    run.reserve(end - m_pagesRead);
    for (int i = m_pagesRead; i < end; ++i) {
        try {
            run.append(m_document.pageSize(i));
        } catch (const Error &error) {
            // The empty entry keeps the run aligned with page indexes until the second pass fills
            // it.
            run.append(std::nullopt);
            m_unreadable.append(i);
            if (m_firstError.isEmpty())
                m_firstError = error.description();
        }
    }
    // If no earlier run gave a size, a run of none, A, none, B becomes A, A, A, B.
    const auto firstReadable = std::find_if(run.begin(), run.end(), [](const auto &size) { return size.has_value(); });
    QSizeF neighbour = m_lastReadable.value_or(firstReadable != run.end() ? **firstReadable
                                                                          : DocumentLayout::FALLBACK_PAGE_SIZE);
    QList<QSizeF> sizes;
    sizes.reserve(run.size());
    for (const std::optional<QSizeF> &size : std::as_const(run)) {
        if (size) {
            neighbour = *size;
            m_lastReadable = size;
        }
        sizes.append(neighbour);
    }
    m_read.append(sizes);
    m_pagesRead = end;
    // A further call at the end has an empty run, so the line is not printed twice.
    if (atEnd() && !m_unreadable.isEmpty() && !run.isEmpty()) {
        printLine(QStringLiteral("Could not load %1 of %2 pages of %3 (the first is page %4); they are shown empty: %5")
                      .arg(QString::number(m_unreadable.size()), QString::number(m_pageCount), m_document.path(),
                           QString::number(m_unreadable.first() + 1), m_firstError));
    }
    return sizes;
}

QList<QSizeF> PageSizeReader::sizesWithEstimates() const
{
    QList<QSizeF> sizes = m_read;
    // Only the places added past the sizes already read get the estimate.
    sizes.resize(m_pageCount, m_lastReadable.value_or(DocumentLayout::FALLBACK_PAGE_SIZE));
    return sizes;
}

} // namespace quarrylume
