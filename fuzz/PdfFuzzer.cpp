// The PDF layer on any file: opening gives a document or nothing, and every
// reading operation either answers within its contract or throws the layer's
// own Error (domain "PDF"). Any other exception, a crash, a hang or a runaway
// allocation is a finding.
#include "FuzzSupport.h"

#include "model/Error.h"
#include "pdf/Document.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using namespace quarrylume;
using fuzzing::check;

// Small, to keep the rendering of each input cheap; it is also the upper bound that checkPage()
// holds the images to.
constexpr QSize RENDER_SIZE(96, 96);
constexpr int PAGES_READ = 4; // the first pages and the last one

// The layer opens files by path: each input is written to the same file.
QString writeInput(const uint8_t *data, size_t size)
{
    // Static, so one folder serves all inputs of the process. Truncating the file on opening keeps
    // the tail of a longer earlier input out of a shorter one, and the file is closed on return,
    // before the document is opened.
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("input.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fuzzing::fail("cannot write the input file");
    return path;
}

// The top list has depth 0. The call is made for empty child lists too, which lie one level below
// the deepest item, hence the + 1: with a limit of 2, items at depth 2 pass with their empty lists
// at 3, but an item at depth 3 leads to a call at 4 and fails.
void checkOutline(const QList<pdf::OutlineItem> &items, int depth)
{
    check(depth <= pdf::OUTLINE_DEPTH_LIMIT + 1, "an outline deeper than its limit");
    for (const pdf::OutlineItem &item : items)
        checkOutline(item.children, depth + 1);
}

void checkMissingPage(const pdf::Document &document, int pageIndex)
{
    check(!document.pageText(pageIndex), "text for a missing page");
    check(!document.structuredText(pageIndex), "structured text for a missing page");
    check(!document.pageSize(pageIndex).isValid(), "a size for a missing page");
    check(document.renderPage(pageIndex, RENDER_SIZE).isNull(), "an image of a missing page");
    check(!document.selectionForRange(pageIndex, 0, 1), "a selection on a missing page");
}

void checkPage(const pdf::Document &document, int pageIndex)
{
    const std::shared_ptr<const pdf::StructuredText> structured = document.structuredText(pageIndex);
    check(structured != nullptr, "no structured text for an existing page");
    const std::optional<QString> text = document.pageText(pageIndex);
    // The plain text may be absent only when the structured text is empty; otherwise the two must
    // be equal.
    check(text ? *text == structured->text() : structured->isEmpty(), "page text and structured text differ");
    // Samples about eight offsets however long the page is: 100 units give a step of 12. The
    // minimum of 1 keeps the loop moving when the text has fewer than 8 units.
    for (qsizetype offset = 0; offset < structured->size(); offset += std::max<qsizetype>(1, structured->size() / 8))
        structured->boxAt(offset);
    if (!structured->isEmpty()) {
        const qsizetype length = std::min<qsizetype>(structured->size(), 16);
        const std::optional<pdf::Selection> selection = document.selectionForRange(pageIndex, 0, length);
        check(selection.has_value(), "no selection of a range inside the page text");
        selection->string();
        selection->rectsForPage(pageIndex);
        // A range one unit too long must be refused, not cut to fit.
        check(!document.selectionForRange(pageIndex, 0, structured->size() + 1), "a selection beyond the page text");
    }
    document.pageSize(pageIndex);
    for (const pdf::PageBox box : {pdf::PageBox::Art, pdf::PageBox::Crop}) {
        const QImage image = document.renderPage(pageIndex, RENDER_SIZE, box);
        // A null image is an accepted answer here; only the size of a real one is checked.
        check(image.isNull() || (image.width() <= RENDER_SIZE.width() && image.height() <= RENDER_SIZE.height()),
              "a rendered page larger than asked");
    }
}

void readDocument(const pdf::Document &document)
{
    const int pageCount = document.pageCount();
    check(pageCount >= 0, "a negative page count");
    document.titleAttribute();
    document.authorAttribute();
    checkOutline(document.outline(), 0);
    for (int page = 0; page < std::min(pageCount, PAGES_READ); ++page)
        checkPage(document, page);
    // With 10 pages this reads page 9 after pages 0 to 3; with 4 or fewer the loop has already
    // read the last one.
    if (pageCount > PAGES_READ)
        checkPage(document, pageCount - 1);
    // The nearest indexes outside the range on either side; in a document without pages the second
    // is 0.
    checkMissingPage(document, -1);
    checkMissingPage(document, pageCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::unique_ptr<pdf::Document> document = pdf::Document::open(writeInput(data, size));
    if (!document)
        return 0;
    // Opening stays outside the try, so an exception from it ends the process, whatever its
    // domain. An Error while reading skips the remaining checks of this input.
    try {
        readDocument(*document);
    } catch (const Error &error) {
        check(error.domain() == QLatin1String("PDF"), "an error outside the PDF domain", error.fullDescription());
    }
    return 0;
}
