#pragma once

#include "pdf/DocumentFileIdentity.h"
#include "reader/OutlineElement.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace quarrylume {

class Error;

namespace pdf {
class Document;
}

// What a reader shows of a document besides its pages' pictures: every
// page's size and the outline. The sizes come from the page tree, without
// loading the pages; still, the engine takes a fifth of a second for the
// page objects of a 2,000-page book, so a reader is handed the first pages'
// sizes and gets the others (and then the outline) while it already shows
// them (see PdfPageRenderer::readLayout).
struct DocumentLayout {
    // The size a page takes when no page of the document gives one.
    static constexpr QSizeF FALLBACK_PAGE_SIZE{612, 792};

    QList<QSizeF> pageSizes; // one per page of the document
    QList<OutlineElement> outline;
    // Every page's size has been read (else the later ones are estimates) and the outline.
    bool complete = true;
    // The file it was read from, when that could be told.
    std::optional<pdf::FileIdentity> file;

    // Reads it whole on the thread that owns `document` (see PageSizeReader
    // for pages that cannot be read); an outline that cannot be read is
    // empty, with a line printed.
    static DocumentLayout read(const pdf::Document &document);
    // Every page's size, read whole (see PageSizeReader).
    static QList<QSizeF> readPageSizes(const pdf::Document &document);
    // The outline alone, with the rule above.
    static QList<OutlineElement> readOutline(const pdf::Document &document);

    // Puts the sizes read of the pages from `firstPage` on in place of their estimates;
    // sizes beyond the last page are left out.
    void replaceSizes(int firstPage, const QList<QSizeF> &sizes);
};

// Reads a document's page sizes from the start, a run of pages at a time. A
// page that cannot be read takes the size of the nearest readable page read
// before it (else the first readable one of its run); one line is printed
// for all such pages once the last page has been read. Used on the thread
// that owns the document.
class PageSizeReader {
public:
    explicit PageSizeReader(const pdf::Document &document);
    ~PageSizeReader();
    PageSizeReader(const PageSizeReader &) = delete;
    PageSizeReader &operator=(const PageSizeReader &) = delete;

    int pageCount() const { return m_pageCount; }
    int pagesRead() const { return m_pagesRead; }
    bool atEnd() const { return m_pagesRead == m_pageCount; }
    // The sizes of the next `count` pages, fewer at the end.
    QList<QSizeF> readNext(int count);
    // The sizes of every page: those read, then the last readable size read for the rest.
    QList<QSizeF> sizesWithEstimates() const;
    // Ascending indexes of the pages read so far that could not be read.
    const QList<int> &unreadablePages() const { return m_unreadable; }

private:
    const pdf::Document &m_document;
    int m_pageCount;
    int m_pagesRead = 0;
    QList<QSizeF> m_read;
    std::optional<QSizeF> m_lastReadable;
    QList<int> m_unreadable;
    QString m_firstError;
};

} // namespace quarrylume
