/*
 * Paints the pages of a PDF in one scrolled column, with zooming, jumps that keep a back and
 * forward history, and text selection by mouse. PageGeometry places pages in unscaled units;
 * m_scale and the scroll bars turn these into viewport pixels. Scrolling, zooming and resizing
 * lead to requestVisiblePages(), which sends jobs to the renderer, and onPageRendered() caches the
 * images that still fit for painting. Changes of scale or page sizes note a page-relative place
 * first and restore it afterwards. m_scrollingToLocation marks the view's own scrolling, which
 * must not release the pinned page.
 */
#include "reader/PdfView.h"

#include "model/Console.h"
#include "model/Error.h"
#include "reader/DocumentLayout.h"
#include "reader/PdfPageRenderer.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace quarrylume {

namespace {

// Rendered images kept for pages that scrolled away, in kilobytes.
constexpr int RENDER_CACHE_KB = 192 * 1024;
// The longest side a page is rendered at; larger scales paint that image enlarged.
constexpr int MAXIMUM_RENDER_SIDE = 6000;
// Pages rendered ahead of the visible ones, on each side.
constexpr int PREFETCH_PAGES = 1;
const QColor BACKGROUND(0xd9, 0xdb, 0xdf);

// Turns a scale into an integer that can be compared exactly: 1.25 becomes 1250000. Scales that
// agree to six decimals share a tag, and so share rendered images.
quint64 scaleTag(double scale)
{
    return static_cast<quint64>(std::llround(scale * 1'000'000.0));
}

// How far a point is from a character box: first across lines, then along them, so the
// end of the line the point is on beats a nearer character of another line.
std::pair<double, double> distanceTo(const QRectF &box, QPointF point)
{
    // Zero inside the box's width: for a box from 10 to 20, x = 25 gives 5 and x = 15 gives 0.
    const double dx = std::max({box.left() - point.x(), 0.0, point.x() - box.right()});
    const double dy = std::max({box.top() - point.y(), 0.0, point.y() - box.bottom()});
    // Pairs compare by their first member first: 5 to the right of a line's last character is (0,
    // 5), which beats (2, 0) for a character 2 below.
    return {dy, dx};
}

// A soft shadow under the sheet: three rings, darker nearer to it. Only the rings are filled,
// with a pixel of overlap that the sheet's white then covers, instead of the sheet's whole
// area three times over.
void drawShadow(QPainter &painter, const QRectF &sheet)
{
    const QColor shade(0, 0, 0, 14);
    const QRectF inner = sheet.adjusted(1, 1, -1, -1);
    for (int i = 1; i <= 3; ++i) {
        // Each ring is shifted down by one: for a 100 x 100 sheet at the origin the third runs
        // from (-3, -2) to (103, 104). Next to the sheet the rings overlap, which makes the shadow
        // darker there.
        const QRectF ring = sheet.adjusted(-i, -i + 1, i, i + 1);
        // A sheet of 2 units or less has no inside to leave out, so the whole ring is filled.
        if (inner.isEmpty()) {
            painter.fillRect(ring, shade);
            continue;
        }
        // The top and bottom strips take the full width and the side strips only the height
        // between them, so no corner is shaded twice by one ring.
        painter.fillRect(QRectF(ring.left(), ring.top(), ring.width(), inner.top() - ring.top()), shade);
        painter.fillRect(QRectF(ring.left(), inner.bottom(), ring.width(), ring.bottom() - inner.bottom()), shade);
        painter.fillRect(QRectF(ring.left(), inner.top(), inner.left() - ring.left(), inner.height()), shade);
        painter.fillRect(QRectF(inner.right(), inner.top(), ring.right() - inner.right(), inner.height()), shade);
    }
}

// An image rendered for the sheet at its scale is drawn pixel for pixel, at the nearest device
// pixel: into the sheet's fractional rectangle it would be filtered, every pixel, on every
// paint. An image of another scale (one still being rendered) is stretched to the sheet.
void drawPageImage(QPainter &painter, const QRectF &sheet, const QImage &image, qreal pixelRatio, bool ofThisScale)
{
    const QSizeF logical = QSizeF(image.size()) / pixelRatio;
    // One pixel of tolerance allows for the rounding in renderPixelSize(). An image held down by
    // MAXIMUM_RENDER_SIDE fails this test although its scale matches, and is stretched.
    const bool fits = std::abs(image.width() - sheet.width() * pixelRatio) <= 1
                      && std::abs(image.height() - sheet.height() * pixelRatio) <= 1;
    if (!ofThisScale || !fits) {
        painter.drawImage(sheet, image);
        return;
    }
    // Rounded in device pixels: x = 10.3 at a pixel ratio of 2 is 20.6, then 21, and so 10.5 in
    // logical units.
    const QPointF at(std::round(sheet.x() * pixelRatio) / pixelRatio, std::round(sheet.y() * pixelRatio) / pixelRatio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false); // one image pixel per device pixel
    painter.drawImage(QRectF(at, logical), image);
    painter.restore();
}

} // namespace

PdfView::PdfView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    // Costs are in kilobytes, as onPageRendered() counts them. At four bytes per pixel a 1000 x
    // 1400 page costs 5468, so 35 of them fit.
    m_cache.setMaxCost(RENDER_CACHE_KB);
    m_flashTimer.setSingleShot(true);
    m_flashTimer.setInterval(400);
    connect(&m_flashTimer, &QTimer::timeout, this, [this] {
        m_flash = false;
        viewport()->update();
    });
}

PdfView::~PdfView() = default;

// Document

void PdfView::setDocument(std::shared_ptr<pdf::Document> document)
{
    QList<QSizeF> sizes = document ? DocumentLayout::readPageSizes(*document) : QList<QSizeF>();
    setDocument(std::move(document), std::move(sizes));
}

// Takes one of three ways: no document clears the pages, pages already shown by showPagesAhead()
// are adopted with their images and scroll position, and anything else starts anew from the top
// with the given renderer or one of its own.
void PdfView::setDocument(std::shared_ptr<pdf::Document> document, QList<QSizeF> pageSizes,
                          std::unique_ptr<PdfPageRenderer> renderer)
{
    // A size list of the wrong length would put pages in the wrong places, so it is read again
    // from the document.
    if (document && pageSizes.size() != document->pageCount())
        pageSizes = DocumentLayout::readPageSizes(*document);
    // Pages shown ahead of their document are kept, with what was rendered of them meanwhile,
    // when the renderer read the very file the document did; else the document's own file
    // is shown, by a renderer of that file.
    const bool keepsPagesShown = document && !renderer && !m_document && m_renderer && document->fileIdentity()
                                 && m_renderer->fileIdentity() == document->fileIdentity()
                                 && m_geometry.pageCount() == pageSizes.size();
    if (!document)
        showPageSlots({}, nullptr);
    else if (!keepsPagesShown)
        showPageSlots(std::move(pageSizes),
                      renderer ? std::move(renderer)
                               : std::make_unique<PdfPageRenderer>(document->path(), document->fileIdentity()));
    else
        m_currentPage.reset(); // announced again below, now with its document
    // Moved only now, because creating the renderer above still needs the document's path and
    // identity.
    m_document = std::move(document);
    // The history holds places in the former document.
    m_back.clear();
    m_forward.clear();
    m_dragAnchor.reset();
    const bool hadSelection = m_selection.has_value();
    m_selection.reset();
    if (!keepsPagesShown) // else the place shown meanwhile stays
        showFromTheTop();
    updateCurrentPage();
    requestVisiblePages();
    viewport()->update();
    if (hadSelection)
        Q_EMIT selectionChanged();
    // Comes last, so that receivers find the new document, page sizes and current page in place.
    Q_EMIT documentChanged();
}

// Shows pages before their document is there. Until setDocument() follows, pageText() returns
// nothing and a mouse press starts no selection.
void PdfView::showPagesAhead(QList<QSizeF> pageSizes, std::unique_ptr<PdfPageRenderer> renderer)
{
    m_document.reset();
    m_dragAnchor.reset();
    m_selection.reset();
    showPageSlots(std::move(pageSizes), std::move(renderer));
    showFromTheTop();
    requestVisiblePages();
}

PdfPageRenderer *PdfView::renderer() const
{
    return m_renderer.get();
}

void PdfView::showPageSlots(QList<QSizeF> pageSizes, std::unique_ptr<PdfPageRenderer> renderer)
{
    // The former renderer is destroyed here, which joins its thread and drops its undelivered
    // images, so they cannot be taken for pages of the new column.
    m_renderer = std::move(renderer);
    m_cache.clear();
    m_unreadablePages.clear();
    // Without a renderer there are no pages at all; the margins outlive the change.
    m_geometry = PageGeometry(m_renderer ? std::move(pageSizes) : QList<QSizeF>(), m_geometry.margins());
    m_heldPlace.reset();
    if (!m_renderer)
        return;
    connect(m_renderer.get(), &PdfPageRenderer::rendered, this, &PdfView::onPageRendered);
    connect(m_renderer.get(), &PdfPageRenderer::pageSizesRead, this, &PdfView::correctPageSizes);
}

void PdfView::showFromTheTop()
{
    if (m_autoScales)
        applyScale(fitWidthScale());
    // The ranges depend on the scale and must be set before the values, which are clamped to them.
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

std::shared_ptr<pdf::Document> PdfView::document() const
{
    return m_document;
}

// Layout

double PdfView::columnY(double viewportY) const
{
    // Converts a viewport height to unscaled column units: y = 100 with the bar at 500 and a scale
    // of 2 is 300.
    return (viewportY + verticalScrollBar()->value()) / m_scale;
}

double PdfView::fitWidthScale() const
{
    const double width = m_geometry.columnWidth();
    // Without pages there is nothing to fit, so the scale stays as it is.
    if (width <= 0)
        return m_scale;
    // The vertical scroll bar's room is always kept, so its coming and going never changes the scale.
    const int scrollBar = verticalScrollBar()->isVisible()
                              ? 0
                              : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    // With the bar hidden, a viewport 1000 wide and a bar of 16 leave 984; a column 600 wide then
    // gets a scale of 1.64, if the limits allow it. A visible bar has already narrowed the
    // viewport.
    const double available = std::max(viewport()->width() - scrollBar, 1);
    return std::clamp(available / width, MINIMUM_SCALE, MAXIMUM_SCALE);
}

void PdfView::updateScrollBars()
{
    const QSize area = viewport()->size();
    // Rounding must not make a fitted column a pixel wider than the view.
    const int contentWidth = static_cast<int>(std::ceil(m_geometry.columnWidth() * m_scale - 0.01));
    const int contentHeight = static_cast<int>(std::ceil(m_geometry.columnHeight() * m_scale - 0.01));
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - area.height()));
    verticalScrollBar()->setPageStep(area.height());
}

void PdfView::correctPageSizes(int firstPage, const QList<QSizeF> &sizes)
{
    // A run that does not lie wholly within the column is ignored.
    if (firstPage < 0 || firstPage + sizes.size() > m_geometry.pageCount())
        return;
    // Noted before the geometry changes, because the scroll bars' values mean another place in the
    // new layout.
    PdfViewLocation here = placeShown();
    const QList<int> changed = m_geometry.replaceSizes(firstPage, sizes);
    if (changed.isEmpty())
        return;
    for (int page : changed)
        m_cache.remove(page); // drawn for the estimate's shape
    // Scaled and placed in one step, so no other page is current in between.
    const double scale = m_autoScales ? fitWidthScale() : m_scale;
    const bool rescaled = std::abs(scale - m_scale) >= 1e-9;
    if (rescaled) {
        // A passage selected on the page stays at its height on screen, not the page's top.
        const QList<QRectF> passage = m_selection ? m_selection->rectsForPage(here.pageIndex) : QList<QRectF>();
        if (!passage.isEmpty()) {
            // With the passage at 300 and the view's top at 100, scale 1 shows it 200 pixels down.
            // At scale 2 the top becomes 300 - 200 / 2 = 200, and the passage is again 200 pixels
            // down.
            const double passageTop = passage.first().top();
            const double shownAt = (passageTop - here.point.y()) * m_scale;
            here.point.setY(passageTop - shownAt / scale);
        }
    }
    // Set directly and not through applyScale(), which would work out the place from the new sizes
    // and the old scroll values. keepPlace() brings the bars into line.
    m_scale = scale;
    keepPlace(here);
    // Signals follow once scale, bars and current page agree, since receivers may ask for them.
    if (rescaled)
        Q_EMIT scaleChanged();
    Q_EMIT pageSizesChanged();
}

QSizeF PdfView::pageSize(int pageIndex) const
{
    return m_geometry.pageSize(pageIndex);
}

QList<QSizeF> PdfView::pageSizes() const
{
    return m_geometry.pageSizes();
}

QRectF PdfView::pageRectInViewport(int pageIndex) const
{
    if (pageIndex < 0 || pageIndex >= m_geometry.pageCount())
        return {};
    const double contentWidth = m_geometry.columnWidth() * m_scale;
    // A column narrower than the viewport is centred: 600 in 1000 starts at 200. A wider one
    // starts at 0 and moves with the horizontal bar.
    const double columnLeft = std::max((viewport()->width() - contentWidth) / 2.0, 0.0) - horizontalScrollBar()->value();
    const QRectF sheet = m_geometry.pageRect(pageIndex);
    return {columnLeft + sheet.x() * m_scale, sheet.y() * m_scale - verticalScrollBar()->value(),
            sheet.width() * m_scale, sheet.height() * m_scale};
}

std::optional<PdfViewLocation> PdfView::locationAt(QPointF viewportPosition) const
{
    if (m_geometry.isEmpty())
        return std::nullopt;
    const int page = m_geometry.pageAt(columnY(viewportPosition.y()));
    const QRectF rect = pageRectInViewport(page);
    // A position in a gap or beside the sheet has no location; nearestLocation() is the variant
    // that accepts those.
    if (!rect.contains(viewportPosition))
        return std::nullopt;
    return PdfViewLocation{page, (viewportPosition - rect.topLeft()) / m_scale};
}

QList<int> PdfView::visiblePages() const
{
    const PageGeometry::PageRange range = m_geometry.pagesMeeting(columnY(0), columnY(viewport()->height()));
    QList<int> pages;
    // An empty range may have its last page before its first, and reserve() must not get a
    // negative count.
    pages.reserve(std::max(range.last - range.first + 1, 0));
    for (int i = range.first; i <= range.last; ++i)
        pages.append(i);
    return pages;
}

// Current page and locations

std::optional<int> PdfView::currentPageIndex() const
{
    return m_currentPage;
}

void PdfView::updateCurrentPage()
{
    // The page that fills most of the view; of equal ones the upper.
    const QList<int> visible = visiblePages();
    std::optional<int> best;
    double bestHeight = -1;
    const double viewHeight = viewport()->height();
    for (int i : visible) {
        const QRectF rect = pageRectInViewport(i);
        const double shown = std::min(rect.bottom(), viewHeight) - std::max(rect.top(), 0.0);
        // The half pixel keeps rounding from choosing the lower page: with 300 shown of the upper
        // and 300.3 of the lower, the upper stays.
        if (shown > bestHeight + 0.5) {
            best = i;
            bestHeight = shown;
        }
    }
    // With no page in view, as in a gap between sheets, the first page counts as current.
    if (!best && !m_geometry.isEmpty())
        best = 0;
    // A pinned page wins over a fuller one, but only while some of it can be seen.
    if (m_pinnedPage && visible.contains(*m_pinnedPage))
        best = m_pinnedPage;
    if (best != m_currentPage) {
        m_currentPage = best;
        Q_EMIT pageChanged();
    }
}

PdfViewLocation PdfView::currentLocation() const
{
    if (m_geometry.isEmpty())
        return {};
    // The page at the top edge of the view (or the first below it when the edge is in a gap).
    const int page = m_geometry.pageAt(columnY(0));
    const QRectF rect = pageRectInViewport(page);
    // A negative y keeps the gap above a page: a sheet starting 20 pixels below the edge at scale
    // 2 gives -10, which placeAt() turns back into the same scroll position.
    return {page, QPointF(std::max(-rect.left(), 0.0) / m_scale, -rect.top() / m_scale)};
}

void PdfView::placeAt(const PdfViewLocation &location)
{
    const QRectF rect = pageRectInViewport(location.pageIndex);
    // The sheet's rectangle is relative to the viewport, so adding the bar's value gives the
    // position in the whole content.
    const double x = horizontalScrollBar()->value() + rect.left() + location.point.x() * m_scale;
    const double y = verticalScrollBar()->value() + rect.top() + location.point.y() * m_scale;
    // Setting the bars calls scrollContentsBy(), which without this flag would release the pinned
    // page and request pages for a half-finished position.
    m_scrollingToLocation = true;
    // A place at the page's left edge scrolls fully to the left, so the margin beside the sheet is
    // seen as well.
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(location.point.x() > 0 ? x : 0)));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(y)));
    m_scrollingToLocation = false;
    // The values are read back, since the bars may have clamped them; placeShown() compares them
    // to learn whether anything has scrolled since.
    m_heldPlace = HeldPlace{location, horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void PdfView::scrollToLocation(const PdfViewLocation &location)
{
    if (location.pageIndex < 0 || location.pageIndex >= m_geometry.pageCount())
        return;
    // The page the jump is to stays current even where the end of the column keeps it from the top.
    m_pinnedPage = location.pageIndex;
    placeAt(location);
    updateCurrentPage();
    requestVisiblePages();
    viewport()->update();
}

PdfViewLocation PdfView::placeShown() const
{
    // The place last scrolled to, exactly, while nothing has scrolled since: whole pixels
    // would let it creep with every change of the layout.
    if (m_heldPlace && m_heldPlace->horizontal == horizontalScrollBar()->value()
        && m_heldPlace->vertical == verticalScrollBar()->value()
        && (!m_currentPage || *m_currentPage == m_heldPlace->location.pageIndex))
        return m_heldPlace->location;
    // Given relative to the current page and not to the one at the top edge, so that page keeps
    // its position when pages above it change size.
    if (m_currentPage) {
        const QRectF rect = pageRectInViewport(*m_currentPage);
        return {*m_currentPage, QPointF(std::max(-rect.left(), 0.0), -rect.top()) / m_scale};
    }
    return currentLocation();
}

void PdfView::keepPlace(const PdfViewLocation &place)
{
    const std::optional<int> pinned = m_pinnedPage;
    m_scrollingToLocation = true; // the range's clamping is no scroll of the reader's
    // The ranges must fit the new layout before placeAt() sets the values, or these would be
    // clamped to the old ranges.
    updateScrollBars();
    m_scrollingToLocation = false;
    if (place.pageIndex >= 0 && place.pageIndex < m_geometry.pageCount())
        placeAt(place);
    m_pinnedPage = pinned;
    updateCurrentPage();
    requestVisiblePages();
    viewport()->update();
}

// Navigation

void PdfView::jumpTo(const PdfViewLocation &location)
{
    if (m_geometry.isEmpty())
        return;
    const PdfViewLocation here = currentLocation();
    // Two jumps from the same place record it once, so going back does not seem to stand still.
    if (m_back.isEmpty() || m_back.last() != here)
        m_back.append(here);
    // A new jump starts a new branch; the places ahead no longer follow from it.
    m_forward.clear();
    scrollToLocation(location);
}

void PdfView::goToPage(int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= m_geometry.pageCount())
        return;
    // Starts above the sheet by the top margin, so the gap before the page is shown too.
    jumpTo({pageIndex, QPointF(0, -m_geometry.margins().top())});
}

void PdfView::goToDestination(const pdf::Destination &destination)
{
    if (destination.pageIndex < 0 || destination.pageIndex >= m_geometry.pageCount())
        return;
    if (!destination.point) {
        goToPage(destination.pageIndex);
        return;
    }
    const QSizeF size = m_geometry.pageSize(destination.pageIndex);
    // A point outside the page is moved to its edge: y = 900 on a page 800 high becomes 800. The
    // inner maximum keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    const QPointF point(std::clamp(destination.point->x(), 0.0, std::max(size.width(), 0.0)),
                        std::clamp(destination.point->y(), 0.0, std::max(size.height(), 0.0)));
    jumpTo({destination.pageIndex, point});
}

void PdfView::goToSelection(const pdf::Selection &selection)
{
    const QList<int> pages = selection.pages();
    if (pages.isEmpty() || pages.first() < 0 || pages.first() >= m_geometry.pageCount())
        return;
    const int page = pages.first();
    const QList<QRectF> rects = selection.rectsForPage(page);
    // The first rectangle is where the text begins; the bounds serve when the page yields no
    // rectangles.
    const QRectF first = rects.isEmpty() ? selection.boundsForPage(page) : rects.first();
    // A quarter of the view above the text, so what precedes it is seen too.
    const double above = viewport()->height() / 4.0 / m_scale;
    const double visibleWidth = viewport()->width() / m_scale;
    // Scrolls sideways only when the text ends beyond what is seen from the page's left edge, and
    // then leaves a quarter of the width before it.
    const double x = first.right() > visibleWidth ? first.left() - visibleWidth / 4.0 : 0.0;
    jumpTo({page, QPointF(std::max(x, 0.0), first.top() - above)});
}

bool PdfView::canGoBack() const
{
    return !m_back.isEmpty();
}

bool PdfView::canGoForward() const
{
    return !m_forward.isEmpty();
}

void PdfView::goBack()
{
    if (m_back.isEmpty())
        return;
    // Uses scrollToLocation() and not jumpTo(), which would add to the history and clear the
    // places ahead. goForward() mirrors this.
    m_forward.append(currentLocation());
    scrollToLocation(m_back.takeLast());
}

void PdfView::goForward()
{
    if (m_forward.isEmpty())
        return;
    m_back.append(currentLocation());
    scrollToLocation(m_forward.takeLast());
}

// Selection

std::optional<pdf::Selection> PdfView::currentSelection() const
{
    return m_selection;
}

void PdfView::setCurrentSelection(std::optional<pdf::Selection> selection, bool animate)
{
    // An empty selection is stored as none, so m_selection having a value means there is something
    // selected.
    if (selection && selection->isEmpty())
        selection.reset();
    m_selection = std::move(selection);
    // While m_flash is set paintEvent() uses the stronger colour; the timer ends that after 400
    // milliseconds, and a new flash restarts it.
    m_flash = animate && m_selection.has_value();
    if (m_flash)
        m_flashTimer.start();
    viewport()->update();
    Q_EMIT selectionChanged();
}

std::shared_ptr<const pdf::StructuredText> PdfView::pageText(int pageIndex) const
{
    // A page that failed once is not tried again, since dragging asks for its text on each mouse
    // move.
    if (!m_document || m_unreadablePages.contains(pageIndex))
        return nullptr;
    try {
        return m_document->structuredText(pageIndex);
    } catch (const Error &error) {
        reportUnreadablePage(pageIndex, error);
        return nullptr;
    }
}

void PdfView::reportUnreadablePage(int pageIndex, const Error &error) const
{
    if (!m_document || m_unreadablePages.contains(pageIndex))
        return;
    // Noting the page here limits the message to one per page until showPageSlots() clears the
    // set.
    m_unreadablePages.insert(pageIndex);
    printLine(QStringLiteral("Could not read page %1 of %2: %3")
                  .arg(QString::number(pageIndex + 1), m_document->path(), error.description()));
}

// Returns an offset in UTF-16 units between 0 and the text's length, or none when the page has no
// text or no character with a box. The point may lie outside the page.
std::optional<qsizetype> PdfView::textOffsetAt(int pageIndex, QPointF pagePoint) const
{
    const auto text = pageText(pageIndex);
    if (!text || text->isEmpty())
        return std::nullopt;
    // The caret position nearest to the point: before or after the nearest character.
    std::optional<qsizetype> nearest;
    std::pair<double, double> nearestDistance;
    QRectF nearestBox;
    for (qsizetype i = 0; i < text->size(); ++i) {
        // A surrogate pair is one character, measured at its first half, so an offset never falls
        // between the halves.
        if (text->text().at(i).isLowSurrogate())
            continue;
        const QRectF box = text->boxAt(i);
        if (box.isNull())
            continue;
        const auto distance = distanceTo(box, pagePoint);
        // Of equally near characters the first in the text wins.
        if (!nearest || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
            nearestBox = box;
            // Inside a box the distance cannot get smaller, so the search ends.
            if (distance == std::pair(0.0, 0.0))
                break;
        }
    }
    if (!nearest)
        return std::nullopt;
    qsizetype offset = *nearest;
    // Past the middle the caret goes behind the character: in a box from 10 to 20, x = 16 gives
    // the next offset, or the one after that for a surrogate pair.
    if (pagePoint.x() > nearestBox.center().x())
        offset += text->text().at(offset).isHighSurrogate() ? 2 : 1;
    return offset;
}

std::optional<pdf::Selection> PdfView::selectionBetween(int fromPage, qsizetype fromOffset, int toPage,
                                                        qsizetype toOffset) const
{
    // A drag upwards has its end before its start; the pairs compare page first, then offset.
    if (std::pair(toPage, toOffset) < std::pair(fromPage, fromOffset)) {
        std::swap(fromPage, toPage);
        std::swap(fromOffset, toOffset);
    }
    std::optional<pdf::Selection> result;
    for (int page = fromPage; page <= toPage; ++page) {
        // An unreadable page is left out and the selection goes on with the next.
        const auto text = pageText(page);
        if (!text)
            continue;
        // From page 2, offset 50, to page 4, offset 10, this takes page 2 from 50 on, the whole of
        // page 3 and the first 10 units of page 4.
        const qsizetype start = page == fromPage ? fromOffset : 0;
        const qsizetype end = page == toPage ? toOffset : text->size();
        auto piece = pdf::Selection::fromRange(page, text, start, end - start);
        if (!piece)
            continue;
        if (result)
            result->addSelection(*piece);
        else
            result = std::move(piece);
    }
    return result;
}

// The page under a viewport position, or the nearest one in the column.
std::optional<PdfViewLocation> PdfView::nearestLocation(QPointF viewportPosition) const
{
    if (m_geometry.isEmpty())
        return std::nullopt;
    const int page = m_geometry.pageAt(columnY(viewportPosition.y()));
    const QRectF rect = pageRectInViewport(page);
    // The point is not limited to the sheet, so a drag beyond the margin still finds the nearest
    // character in textOffsetAt().
    return PdfViewLocation{page, (viewportPosition - rect.topLeft()) / m_scale};
}

void PdfView::copySelection() const
{
    if (m_selection && !m_selection->isEmpty())
        QApplication::clipboard()->setText(m_selection->string());
}

// Scale

bool PdfView::autoScales() const
{
    return m_autoScales;
}

// Turning it off leaves the scale as it is; it then stops following the view's width.
void PdfView::setAutoScales(bool on)
{
    m_autoScales = on;
    if (on)
        applyScale(fitWidthScale());
}

double PdfView::scaleFactor() const
{
    return m_scale;
}

void PdfView::setScaleFactor(double scale)
{
    // A scale asked for by hand, zooming included, ends the fitting to the width, or the next
    // resize would undo it.
    m_autoScales = false;
    applyScale(scale);
}

void PdfView::zoomIn()
{
    setScaleFactor(m_scale * ZOOM_STEP);
}

void PdfView::zoomOut()
{
    setScaleFactor(m_scale / ZOOM_STEP);
}

void PdfView::applyScale(double scale)
{
    scale = std::clamp(scale, MINIMUM_SCALE, MAXIMUM_SCALE);
    // Compared after clamping, so zooming further at a limit changes nothing and emits nothing.
    if (std::abs(scale - m_scale) < 1e-9)
        return;
    // Must be read while m_scale still matches the scroll bars.
    const PdfViewLocation here = currentLocation();
    m_scale = scale;
    keepPlace(here);
    Q_EMIT scaleChanged();
}

// Margins

void PdfView::setPageBreakMargins(QMarginsF margins)
{
    // Taken before the margins move the pages, and restored below.
    const PdfViewLocation here = currentLocation();
    m_geometry.setMargins(margins);
    if (m_autoScales)
        applyScale(fitWidthScale());
    // Needed even after applyScale(), which returns early when the scale stays the same although
    // the column's size has changed.
    updateScrollBars();
    if (!m_geometry.isEmpty())
        scrollToLocation(here);
    viewport()->update();
}

QMarginsF PdfView::pageBreakMargins() const
{
    return m_geometry.margins();
}

// Rendering

void PdfView::requestVisiblePages()
{
    if (!m_renderer)
        return;
    const quint64 tag = scaleTag(m_scale);
    // Visible pages come first because jobs are rendered in list order. With pages 4 and 5 in view
    // the list is 4, 5, 6, 3.
    QList<int> pages = visiblePages();
    if (!pages.isEmpty()) {
        const int first = pages.first();
        const int last = pages.last();
        for (int i = 1; i <= PREFETCH_PAGES; ++i) {
            if (last + i < m_geometry.pageCount())
                pages.append(last + i);
            if (first - i >= 0)
                pages.append(first - i);
        }
    }
    QList<PdfPageRenderer::Job> jobs;
    for (int page : pages) {
        const RenderedPage *cached = m_cache.object(page);
        // An image of another scale does not count, yet it stays cached and is painted stretched
        // until the new one replaces it. A null image of this scale does count, so a failed page
        // is not asked for again.
        if (cached && cached->tag == tag)
            continue;
        jobs.append({page, renderPixelSize(page), tag});
    }
    // Sent even when empty: the call replaces waiting jobs, so those for pages scrolled away are
    // dropped.
    m_renderer->render(std::move(jobs));
}

QSize PdfView::renderPixelSize(int pageIndex) const
{
    QSizeF size = m_geometry.pageSize(pageIndex) * m_scale * devicePixelRatioF();
    const double longest = std::max(size.width(), size.height());
    // Both sides shrink alike: 6000 x 8000 becomes 4500 x 6000.
    if (longest > MAXIMUM_RENDER_SIDE)
        size *= MAXIMUM_RENDER_SIDE / longest;
    // A tiny page at a small scale could round to 0, which is no size to render at.
    return {std::max(1, static_cast<int>(std::lround(size.width()))),
            std::max(1, static_cast<int>(std::lround(size.height())))};
}

void PdfView::onPageRendered(int pageIndex, quint64 tag, const QImage &image, QSize asked)
{
    // An image asked for before the page's size was corrected is not the page any more.
    if (tag != scaleTag(m_scale) || pageIndex < 0 || pageIndex >= m_geometry.pageCount()
        || asked != renderPixelSize(pageIndex))
        return;
    const auto cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    // The cache takes ownership and replaces the page's image of another scale, if there was one.
    m_cache.insert(pageIndex, new RenderedPage{image, tag}, cost);
    const QRectF rect = pageRectInViewport(pageIndex);
    viewport()->update(rect.toAlignedRect());
}

// A null image is cached as an answer but does not count as a rendered page.
bool PdfView::hasRenderedPage(int pageIndex) const
{
    const RenderedPage *cached = m_cache.object(pageIndex);
    return cached && cached->tag == scaleTag(m_scale) && !cached->image.isNull();
}

// Events

void PdfView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), BACKGROUND);
    if (m_geometry.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor highlight = palette().color(QPalette::Highlight);
    QColor selectionColor = m_flash ? QColor(255, 200, 0) : highlight;
    selectionColor.setAlpha(m_flash ? 140 : 90);
    for (int page : visiblePages()) {
        const QRectF rect = pageRectInViewport(page);
        drawShadow(painter, rect);
        // The white sheet is all that is seen of a page whose image is missing or null.
        painter.fillRect(rect, Qt::white);
        if (const RenderedPage *cached = m_cache.object(page); cached && !cached->image.isNull())
            drawPageImage(painter, rect, cached->image, devicePixelRatioF(), cached->tag == scaleTag(m_scale));
        if (m_selection) {
            for (const QRectF &box : m_selection->rectsForPage(page)) {
                // Selection boxes are in page units: a box at (10, 20) on a sheet whose corner is
                // at (100, 50) is drawn at (120, 90) when the scale is 2. The colour is
                // translucent, so the text stays readable beneath it.
                const QRectF onScreen(rect.topLeft() + box.topLeft() * m_scale, box.size() * m_scale);
                painter.fillRect(onScreen, selectionColor);
            }
        }
    }
}

void PdfView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_autoScales)
        applyScale(fitWidthScale());
    // The ranges also depend on the viewport's height, which can change while the scale does not.
    updateScrollBars();
    updateCurrentPage();
    requestVisiblePages();
}

void PdfView::scrollContentsBy(int, int)
{
    if (m_scrollingToLocation)
        return; // what placed the view updates once it is done
    // Any scrolling other than the view's own releases the page a jump had pinned, so the fullest
    // page becomes current again.
    m_pinnedPage.reset();
    updateCurrentPage();
    requestVisiblePages();
    viewport()->update();
}

void PdfView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_document) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    m_dragAnchor.reset();
    // A drag can start only on a sheet whose text is readable; elsewhere there is no anchor, and
    // the press merely clears the selection.
    if (const auto location = locationAt(event->position())) {
        if (const auto offset = textOffsetAt(location->pageIndex, location->point))
            m_dragAnchor = std::pair(location->pageIndex, *offset);
    }
    if (m_selection)
        setCurrentSelection(std::nullopt);
}

void PdfView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragAnchor || !(event->buttons() & Qt::LeftButton) || !m_document) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    extendDrag(event->position());
}

// Expects m_dragAnchor to be set, as both callers check. Where no page or text is found the
// selection stays as it was.
void PdfView::extendDrag(QPointF viewportPosition)
{
    const auto location = nearestLocation(viewportPosition);
    if (!location)
        return;
    const auto offset = textOffsetAt(location->pageIndex, location->point);
    if (!offset)
        return;
    auto selection = selectionBetween(m_dragAnchor->first, m_dragAnchor->second, location->pageIndex, *offset);
    // Mouse moves within one character give the same ranges; skipping them avoids a repaint and a
    // signal for each.
    const bool same = (!selection && !m_selection) ||
                      (selection && m_selection && selection->ranges() == m_selection->ranges());
    if (!same)
        setCurrentSelection(std::move(selection));
}

void PdfView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragAnchor) {
        // The release may come at a position no move event reported, so the selection is extended
        // once more before the anchor goes.
        extendDrag(event->position());
        m_dragAnchor.reset();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void PdfView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace quarrylume
