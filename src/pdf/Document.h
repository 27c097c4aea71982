#pragma once

#include "pdf/DocumentFileIdentity.h"
#include "pdf/Outline.h"
#include "pdf/Selection.h"
#include "pdf/StructuredText.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace quarrylume::pdf {

// Codes of the errors this layer raises itself (domain "PDF"); every other
// code is the engine's own error code.
inline constexpr qint64 ENGINE_UNAVAILABLE = -1;
inline constexpr qint64 WRONG_THREAD = -2;
inline constexpr qint64 WRONG_DOCUMENT = -3;

// Which rectangle of a page is rendered.
enum class PageBox {
    Crop, // the visible area
    Art,  // the meaningful content; the crop box when the page has none
};

// A page read and interpreted once (its content and fonts), to be drawn later at whatever
// size renderPage() is given. It belongs to its document's thread and keeps what it needs of
// the document alive.
class PreparedPage {
public:
    ~PreparedPage();
    PreparedPage(const PreparedPage &) = delete;
    PreparedPage &operator=(const PreparedPage &) = delete;

    int pageIndex() const { return m_pageIndex; }

private:
    friend class Document;
    struct State;
    PreparedPage(int pageIndex, std::unique_ptr<State> state);

    int m_pageIndex;
    std::unique_ptr<State> m_state;
};

// One open PDF document.
//
// A document belongs to the thread that opened it (the engine keeps one
// context per thread): every call from another thread throws Error("PDF",
// WRONG_THREAD), and it should be destroyed on that thread as well (or after
// the thread has ended). One opened with openForHandOver() can be taken over
// by another thread once (takeOver()). Values it returns (texts, images,
// outlines, selections) may go anywhere. Engine failures after opening throw
// quarrylume::Error with domain "PDF".
class Document {
public:
    // None for a file that is not a readable PDF: missing, damaged beyond
    // repair, not a PDF at all, or encrypted with a user password (an
    // encrypted file with an empty user password opens normally).
    static std::unique_ptr<Document> open(const QString &path);
    // As open(), for a document that another thread goes on with: it has an
    // engine context of its own, which that thread's takeOver() clones.
    static std::unique_ptr<Document> openForHandOver(const QString &path);
    // From now on the document belongs to the calling thread; the thread that
    // had it must be done with it (what it wrote must happen before this
    // call). Throws Error("PDF", WRONG_THREAD) for a document from open().
    void takeOver();

    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    int pageCount() const;
    // The path the document was opened from, e.g. for another thread to open its own.
    QString path() const;
    // The file as it was when the document was opened; none when it could not
    // be told (it changed while it was being opened).
    std::optional<FileIdentity> fileIdentity() const;

    // The Info dictionary entries when they are text strings (an empty one is "").
    std::optional<QString> titleAttribute() const;
    std::optional<QString> authorAttribute() const;

    // The page's text; none for a missing page or a page without text.
    // Always equal to structuredText(pageIndex)->text().
    std::optional<QString> pageText(int pageIndex) const;
    // The page's text with the box of every character; extracted once per page
    // and kept while the document is open. Null for a missing page.
    std::shared_ptr<const StructuredText> structuredText(int pageIndex) const;

    // The size of the visible area (crop box) in points, rotation applied,
    // read from the page tree without loading the page; an invalid size for
    // a page index out of range. Throws when the page tree cannot give the page.
    // Reading every page's size costs time linear in the page count, whatever
    // the shape of the tree.
    QSizeF pageSize(int pageIndex) const;

    // The page's box rendered as large as fits into `fitInto` with its aspect
    // ratio kept, on white; a null image for a missing page or an empty size.
    QImage renderPage(int pageIndex, QSize fitInto, PageBox box = PageBox::Art) const;
    // The page made ready to be drawn, for a page whose drawing is wanted as soon as its
    // size is known; none for a missing page. Throws when the page cannot be read.
    std::unique_ptr<PreparedPage> preparePage(int pageIndex, PageBox box = PageBox::Art) const;
    // As renderPage(page.pageIndex(), fitInto, box) with the box it was prepared with; throws
    // Error("PDF", WRONG_DOCUMENT) for a page another document prepared.
    QImage renderPage(const PreparedPage &page, QSize fitInto) const;

    // The outline's top-level items; empty when the document has none.
    QList<OutlineItem> outline() const;

    // The selection of a UTF-16 range of the page's text; none for a missing
    // page, a page without text or a range that is empty or not inside it.
    std::optional<Selection> selectionForRange(int pageIndex, qsizetype offset, qsizetype length) const;

private:
    struct State;
    explicit Document(std::unique_ptr<State> state);
    // Opens the file with the state's context.
    static std::unique_ptr<Document> openWith(const QString &path, std::unique_ptr<State> state);
    void checkThread() const;
    bool hasPage(int pageIndex) const;

    std::unique_ptr<State> m_state;
};

} // namespace quarrylume::pdf
