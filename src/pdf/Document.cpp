/*
 * Opens PDF files with MuPDF and reads their attributes, text, page sizes, outline and page
 * images. Both ways of opening go through openWith(), which fills a State holding the engine
 * context, the document and the caches. That state belongs to one thread at a time: public methods
 * check the calling thread, and takeOver() moves ownership. Pages are drawn either directly or
 * from a PreparedPage, a recorded display list that can be drawn later at several sizes; both
 * paths end in drawArea().
 */
#include "pdf/Document.h"

#include "model/Error.h"
#include "pdf/Engine.h"
#include "pdf/OutlineReader.h"
#include "pdf/PageCount.h"
#include "pdf/PageMap.h"
#include "pdf/PageTextBuilder.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <thread>
#include <unordered_map>

namespace quarrylume::pdf {

struct Document::State {
    std::shared_ptr<engine::Context> context; // declared first: released last
    engine::Owned<pdf_document> doc;
    std::thread::id owner;
    QString path;
    std::optional<FileIdentity> file;
    int pageCount = 0;
    // Extracted text by page index. Const methods fill this cache and pages without a lock, which
    // works only because checkThread() keeps them on the owner thread.
    mutable std::unordered_map<int, std::shared_ptr<const StructuredText>> texts;
    // Made when a page past the first is looked up, so opening and the first
    // page never wait for a walk of the whole tree.
    mutable std::optional<PageMap> pages;

    State() = default;
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    fz_context *ctx() const { return context->get(); }
    const PageMap &pageMap() const;
};

const PageMap &Document::State::pageMap() const
{
    // Not the engine's own page map: loading it beside the outline's own load
    // of it leaks the page objects in this engine version.
    if (!pages)
        pages = PageMap::build(ctx(), doc.get(), pageCount);
    return *pages;
}

namespace {

// Gives no value when the entry is missing or not a string, but an empty string when it is present
// and empty. The engine reports errors by a long jump, which skips C++ destructors, so the lambda
// sets only a plain pointer and the QString is built after it. The engine owns the characters;
// they are not freed here.
std::optional<QString> infoEntry(fz_context *ctx, pdf_document *doc, pdf_obj *key)
{
    const char *value = nullptr;
    engine::guarded(ctx, [&] {
        pdf_obj *entry = pdf_dict_get(ctx, pdf_dict_get(ctx, pdf_trailer(ctx, doc), PDF_NAME(Info)), key);
        if (pdf_is_string(ctx, entry))
            value = pdf_to_text_string(ctx, entry);
    });
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

// Surrogate values and numbers outside Unicode become U+FFFD, so later code can treat each result
// as a code point: 0xD800 is replaced, 0x1F600 is kept.
char32_t validCharacter(int c)
{
    const bool valid = c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    return valid ? static_cast<char32_t>(c) : U'\uFFFD';
}

engine::Owned<pdf_page> loadPage(fz_context *ctx, pdf_document *doc, int pageIndex)
{
    return engine::create(ctx, [&] { return pdf_load_page(ctx, doc, pageIndex); });
}

// Every line of every text block, in the engine's order.
std::shared_ptr<const StructuredText> extractText(fz_context *ctx, pdf_document *doc, int pageIndex)
{
    const auto page = loadPage(ctx, doc, pageIndex);
    const auto stext = engine::create(ctx, [&] { return fz_new_stext_page_from_page(ctx, &page->super, nullptr); });
    std::vector<TextLine> lines;
    for (const fz_stext_block *block = stext->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (const fz_stext_line *line = block->u.t.first_line; line; line = line->next) {
            // Lines without characters are dropped, so each extracted line starts with at least
            // one.
            if (!line->first_char)
                continue;
            TextLine &extracted = lines.emplace_back();
            // The direction is a unit vector, so its x is the cosine of the slope and 0.99 allows
            // about 8 degrees. A line at 5 degrees (0.996) counts as horizontal; one at 10 degrees
            // (0.985) or upside down (-1) does not.
            extracted.horizontal = line->wmode == 0 && line->dir.x > 0.99f;
            for (const fz_stext_char *ch = line->first_char; ch; ch = ch->next) {
                const fz_rect r = fz_rect_from_quad(ch->quad);
                extracted.characters.push_back(TextCharacter{
                    validCharacter(ch->c), QRectF(QPointF(r.x0, r.y0), QPointF(r.x1, r.y1)), ch->size, false});
            }
        }
    }
    return buildPageText(std::move(lines));
}

// The page's box in page space. Call inside guarded().
fz_rect pageArea(fz_context *ctx, pdf_page *page, PageBox box)
{
    // The crop box is the answer unless an art box is asked for, present and overlapping it. The
    // art box is stored in PDF coordinates, so it is transformed to page space before it is
    // clipped. One that lies wholly outside the crop box leaves an empty intersection and is
    // ignored.
    const fz_rect crop = pdf_bound_page(ctx, page);
    pdf_obj *art = box == PageBox::Art ? pdf_dict_get(ctx, page->obj, PDF_NAME(ArtBox)) : nullptr;
    if (!pdf_is_array(ctx, art))
        return crop;
    fz_rect mediabox;
    fz_matrix toPageSpace;
    pdf_page_transform(ctx, page, &mediabox, &toPageSpace);
    const fz_rect area = fz_intersect_rect(fz_transform_rect(pdf_to_rect(ctx, art), toPageSpace), crop);
    return fz_is_empty_rect(area) ? crop : area;
}

// `area` (in page space) drawn by `run` as large as fits into `fitInto`, on white. The engine
// draws straight into the image's memory, so no second buffer is filled and copied.
template <typename Run>
QImage drawArea(fz_context *ctx, fz_rect area, QSize fitInto, Run &&run)
{
    const double areaWidth = area.x1 - area.x0;
    const double areaHeight = area.y1 - area.y0;
    if (!(areaWidth > 0 && areaHeight > 0))
        return {};
    // The smaller ratio keeps the proportions. A 612 by 792 area fitted into 300 by 300 gets the
    // scale 0.379 and becomes 232 by 300. The clamp keeps a very thin area at least one pixel wide
    // or high: 0.05 rounds to 0 and is raised to 1.
    const double scale = std::min(fitInto.width() / areaWidth, fitInto.height() / areaHeight);
    const int width = std::clamp(static_cast<int>(std::lround(areaWidth * scale)), 1, fitInto.width());
    const int height = std::clamp(static_cast<int>(std::lround(areaHeight * scale)), 1, fitInto.height());
    // The translation applies first, so the area's top left corner lands on pixel (0, 0) before
    // scaling.
    const fz_matrix transform = fz_concat(fz_translate(-area.x0, -area.y0),
                                          fz_scale(static_cast<float>(scale), static_cast<float>(scale)));
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    // The pixmap borrows the image's memory, so image is declared first and outlives both pixmap
    // and device. Three components without alpha match Format_RGB888. The stride must be passed
    // because QImage pads rows to 4 bytes: 233 pixels take 699 bytes but a row has 700.
    const auto pixmap = engine::create(ctx, [&] {
        return fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), width, height, nullptr, 0,
                                       static_cast<int>(image.bytesPerLine()), image.bits());
    });
    engine::guarded(ctx, [&] { fz_clear_pixmap_with_value(ctx, pixmap.get(), 0xff); });
    const auto device = engine::create(ctx, [&] { return fz_new_draw_device(ctx, fz_identity, pixmap.get()); });
    engine::guarded(ctx, [&] {
        run(device.get(), transform);
        // Closing completes the drawing; dropping the device alone does not.
        fz_close_device(ctx, device.get());
    });
    return image;
}

} // namespace

struct PreparedPage::State {
    std::shared_ptr<engine::Context> context; // declared first: released last
    engine::Owned<pdf_document> doc;          // what the list may still point into
    engine::Owned<fz_display_list> list;
    fz_rect area{};
};

PreparedPage::PreparedPage(int pageIndex, std::unique_ptr<State> state)
    : m_pageIndex(pageIndex), m_state(std::move(state))
{
}

PreparedPage::~PreparedPage() = default;

Document::Document(std::unique_ptr<State> state) : m_state(std::move(state)) {}

Document::~Document() = default;

std::unique_ptr<Document> Document::open(const QString &path)
{
    auto state = std::make_unique<State>();
    state->context = engine::Context::forCurrentThread();
    return openWith(path, std::move(state));
}

// Differs from open() only in its context: takeOver() refuses to move a document whose context is
// not shareable.
std::unique_ptr<Document> Document::openForHandOver(const QString &path)
{
    auto state = std::make_unique<State>();
    state->context = engine::Context::shareable();
    return openWith(path, std::move(state));
}

// Returns null for a file that cannot be read as a PDF or that needs a password. The page count is
// read only once the document is known to be unlocked. On each early return the state is
// destroyed, which drops the document before its context.
std::unique_ptr<Document> Document::openWith(const QString &path, std::unique_ptr<State> state)
{
    state->owner = std::this_thread::get_id();
    state->path = path;
    fz_context *ctx = state->ctx();
    const QByteArray fileName = QFile::encodeName(path);
    // The same before and after the open: the file read is the one identified.
    const std::optional<FileIdentity> before = FileIdentity::of(path);
    try {
        state->doc = engine::create(ctx, [&] { return pdf_open_document(ctx, fileName.constData()); });
        bool locked = false;
        engine::guarded(ctx, [&] {
            // Opening already tried the empty user password.
            locked = pdf_needs_password(ctx, state->doc.get()) != 0;
            if (!locked)
                state->pageCount = plausiblePageCount(ctx, state->doc.get());
        });
        if (locked)
            return nullptr;
    } catch (const Error &) {
        return nullptr; // not a readable PDF
    }
    // When the file changed during the open, the document is still returned but has no identity.
    if (before && before == FileIdentity::of(path))
        state->file = before;
    return std::unique_ptr<Document>(new Document(std::move(state)));
}

// Called on the thread that is to own the document, after the previous owner has stopped using it,
// since nothing here locks. The document's deleter must point to the new context before the old
// one is released; otherwise it would later drop the document through a context that may be gone.
// The owner changes last, so a failed clone leaves the document with its old thread.
void Document::takeOver()
{
    if (m_state->owner == std::this_thread::get_id())
        return;
    if (!m_state->context->isShareable())
        throw Error(QStringLiteral("PDF"), WRONG_THREAD, QStringLiteral("The document cannot change threads."));
    std::shared_ptr<engine::Context> context = m_state->context->clone();
    m_state->doc.get_deleter().ctx = context->get();
    m_state->context = std::move(context);
    m_state->owner = std::this_thread::get_id();
}

void Document::checkThread() const
{
    if (std::this_thread::get_id() != m_state->owner)
        throw Error(QStringLiteral("PDF"), WRONG_THREAD,
                    QStringLiteral("The document was opened on another thread."));
}

// Does not check the thread itself; callers do that first. With a page count of 0 no index passes.
bool Document::hasPage(int pageIndex) const
{
    return pageIndex >= 0 && pageIndex < m_state->pageCount;
}

int Document::pageCount() const
{
    checkThread();
    return m_state->pageCount;
}

QString Document::path() const
{
    checkThread();
    return m_state->path;
}

std::optional<FileIdentity> Document::fileIdentity() const
{
    checkThread();
    return m_state->file;
}

std::optional<QString> Document::titleAttribute() const
{
    checkThread();
    return infoEntry(m_state->ctx(), m_state->doc.get(), PDF_NAME(Title));
}

std::optional<QString> Document::authorAttribute() const
{
    checkThread();
    return infoEntry(m_state->ctx(), m_state->doc.get(), PDF_NAME(Author));
}

std::optional<QString> Document::pageText(int pageIndex) const
{
    const auto text = structuredText(pageIndex);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text->text();
}

std::shared_ptr<const StructuredText> Document::structuredText(int pageIndex) const
{
    checkThread();
    if (!hasPage(pageIndex))
        return nullptr;
    // The slot is inserted before the text is extracted. If extraction throws, the slot stays null
    // and the next call tries again. A filled slot stays for the life of the document.
    auto &cached = m_state->texts[pageIndex];
    if (!cached)
        cached = extractText(m_state->ctx(), m_state->doc.get(), pageIndex);
    return cached;
}

QSizeF Document::pageSize(int pageIndex) const
{
    checkThread();
    if (!hasPage(pageIndex))
        return {};
    // From the page's dictionary in the page tree, as the engine bounds a
    // loaded page, without loading the page and its resources.
    fz_context *ctx = m_state->ctx();
    pdf_document *doc = m_state->doc.get();
    // The first page is found at once; past it, a walk from the root for each
    // page would make reading every size quadratic.
    const PageMap *map = pageIndex > 0 ? &m_state->pageMap() : nullptr;
    fz_rect bounds{};
    engine::guarded(ctx, [&] {
        pdf_obj *page = map ? map->lookup(ctx, doc, pageIndex) : pdf_lookup_page_obj(ctx, doc, pageIndex);
        if (!pdf_is_dict(ctx, page))
            fz_throw(ctx, FZ_ERROR_GENERIC, "cannot find page %d in page tree", pageIndex + 1);
        fz_rect mediabox;
        fz_matrix toPageSpace;
        pdf_page_obj_transform(ctx, page, &mediabox, &toPageSpace);
        // The transform includes the page's rotation, so a 612 by 792 page turned by 90 degrees
        // reports 792 by 612.
        bounds = fz_transform_rect(mediabox, toPageSpace);
    });
    return {bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
}

QImage Document::renderPage(int pageIndex, QSize fitInto, PageBox box) const
{
    checkThread();
    if (!hasPage(pageIndex) || fitInto.isEmpty())
        return {};
    fz_context *ctx = m_state->ctx();
    const auto page = loadPage(ctx, m_state->doc.get(), pageIndex);
    fz_rect area{};
    engine::guarded(ctx, [&] { area = pageArea(ctx, page.get(), box); });
    return drawArea(ctx, area, fitInto, [&](fz_device *device, fz_matrix transform) {
        fz_run_page(ctx, &page->super, device, transform, nullptr);
    });
}

// Records the page's drawing commands without producing pixels. The result holds its own
// references to the context and the document, because the list may point into the document, and it
// stores the area so that the loaded page can be dropped on return.
std::unique_ptr<PreparedPage> Document::preparePage(int pageIndex, PageBox box) const
{
    checkThread();
    if (!hasPage(pageIndex))
        return nullptr;
    fz_context *ctx = m_state->ctx();
    const auto page = loadPage(ctx, m_state->doc.get(), pageIndex);
    auto state = std::make_unique<PreparedPage::State>();
    state->context = m_state->context;
    state->doc = engine::Owned<pdf_document>(pdf_keep_document(ctx, m_state->doc.get()),
                                             engine::Dropper<pdf_document>{ctx});
    engine::guarded(ctx, [&] { state->area = pageArea(ctx, page.get(), box); });
    state->list = engine::create(ctx, [&] { return fz_new_display_list_from_page(ctx, &page->super); });
    return std::unique_ptr<PreparedPage>(new PreparedPage(pageIndex, std::move(state)));
}

QImage Document::renderPage(const PreparedPage &page, QSize fitInto) const
{
    checkThread();
    // Comparing addresses is enough: the prepared page holds a reference to its document, so that
    // address cannot be reused by another one meanwhile.
    if (page.m_state->doc.get() != m_state->doc.get())
        throw Error(QStringLiteral("PDF"), WRONG_DOCUMENT, QStringLiteral("The page was prepared by another document."));
    if (fitInto.isEmpty())
        return {};
    fz_context *ctx = m_state->ctx();
    fz_display_list *list = page.m_state->list.get();
    return drawArea(ctx, page.m_state->area, fitInto, [&](fz_device *device, fz_matrix transform) {
        fz_run_display_list(ctx, list, device, transform, fz_infinite_rect, nullptr);
    });
}

QList<OutlineItem> Document::outline() const
{
    checkThread();
    return OutlineReader(m_state->ctx(), m_state->doc.get()).read();
}

std::optional<Selection> Document::selectionForRange(int pageIndex, qsizetype offset, qsizetype length) const
{
    // structuredText() makes the thread check and supplies the cached text, so repeated selections
    // on a page extract it once.
    return Selection::fromRange(pageIndex, structuredText(pageIndex), offset, length);
}

} // namespace quarrylume::pdf
