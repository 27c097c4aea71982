#pragma once

#include "pdf/Document.h"
#include "pdf/Outline.h"
#include "pdf/Selection.h"
#include "reader/PageGeometry.h"
#include "reader/PdfPageRenderer.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

namespace quarrylume {

class Error;

// Where a view is in a document: a page and a point on it (page space, points, top-left origin
// like pdf::StructuredText). Used for the back/forward history.
struct PdfViewLocation {
    int pageIndex = 0;
    QPointF point;
    bool operator==(const PdfViewLocation &) const = default;
};

// A continuous vertical column of a document's pages. Pages are rendered off the GUI thread
// (only those in view), selected with the mouse over their text, and navigated with a
// back/forward history of jumps.
class PdfView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PdfView(QWidget *parent = nullptr);
    ~PdfView() override;

    // The document shown; must belong to the GUI thread. Null clears the view.
    void setDocument(std::shared_ptr<pdf::Document> document);
    // The same with every page's size read beforehand (off the GUI thread) and, when given,
    // the renderer that read them, which goes on to render the pages from its own document of
    // the same file (else the view makes one); sizes that do not match the document's page
    // count are read again here.
    void setDocument(std::shared_ptr<pdf::Document> document, QList<QSizeF> pageSizes,
                     std::unique_ptr<PdfPageRenderer> renderer = nullptr);
    std::shared_ptr<pdf::Document> document() const;
    // Shows pages of these sizes, drawn by `renderer`, before the document itself is open,
    // so the first pages render while the GUI thread's own copy of the file is opened. The next
    // setDocument() without a renderer keeps them and what was rendered of them when its
    // document was read from the same file (device, inode, size and time); else the
    // document's sizes replace them, drawn by a new renderer of the document's file.
    void showPagesAhead(QList<QSizeF> pageSizes, std::unique_ptr<PdfPageRenderer> renderer);
    // The renderer of the pages shown; null without pages.
    PdfPageRenderer *renderer() const;

    // The page at the view's reference point (the page mostly visible / at the top);
    // none without a document or with zero pages. Emits pageChanged() when it changes.
    std::optional<int> currentPageIndex() const;

    // Navigation. Each of these records the place left in the back history (clearing the
    // forward history) and emits pageChanged() when the current page changes.
    void goToPage(int pageIndex); // out of range: nothing
    void goToDestination(const pdf::Destination &destination);
    void goToSelection(const pdf::Selection &selection); // scrolls its first rectangle into view
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();

    // Selection: set by the user's mouse drag over text, or by code. Emits selectionChanged()
    // on every change. `animate` may briefly flash the selection; it has no other effect.
    std::optional<pdf::Selection> currentSelection() const;
    void setCurrentSelection(std::optional<pdf::Selection> selection, bool animate = false);

    // Zoom. Automatic scaling fits the page width into the view and follows resizes; zoomIn/Out
    // switch it off and step the scale (×1.25, clamped to 0.1–8).
    void setAutoScales(bool on);
    bool autoScales() const;
    void zoomIn();
    void zoomOut();
    double scaleFactor() const;
    // Switches automatic scaling off and shows the pages at this scale (clamped).
    void setScaleFactor(double scale);

    // Layout: one continuous vertical column of pages, with these margins (points) around each page.
    void setPageBreakMargins(QMarginsF margins);
    QMarginsF pageBreakMargins() const;

    // Replaces the sizes of the pages from `firstPage` on (estimates, until the renderer has
    // read them); the place shown stays where it is, on the same page (a passage selected on it
    // at its height on screen when the scale changes), which stays current meanwhile. Costs
    // O(log n) per page changed besides the repaint.
    void correctPageSizes(int firstPage, const QList<QSizeF> &sizes);
    // A page's size in points as laid out; invalid for a missing page.
    QSizeF pageSize(int pageIndex) const;
    QList<QSizeF> pageSizes() const;

    // The place at the view's top-left: what the history records.
    PdfViewLocation currentLocation() const;
    // The page's rectangle in viewport pixels at the current scroll position; null when missing.
    QRectF pageRectInViewport(int pageIndex) const;
    // The page-space point under a viewport position, with its page; none between pages.
    std::optional<PdfViewLocation> locationAt(QPointF viewportPosition) const;
    // Prints that the engine could not read the page, once per page and document.
    void reportUnreadablePage(int pageIndex, const Error &error) const;
    // Whether the page's image at the current scale has arrived from the renderer.
    bool hasRenderedPage(int pageIndex) const;

    static constexpr double MINIMUM_SCALE = 0.1;
    static constexpr double MAXIMUM_SCALE = 8.0;
    static constexpr double ZOOM_STEP = 1.25;

Q_SIGNALS:
    void pageChanged();      // the current page changed
    void selectionChanged(); // the current selection changed
    void documentChanged();  // setDocument() ran
    void pageSizesChanged(); // correctPageSizes() changed some
    void scaleChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct RenderedPage {
        QImage image;
        quint64 tag = 0; // the scale it was rendered for
    };
    void updateScrollBars();
    double fitWidthScale() const;
    // The column's height at a viewport position, in points.
    double columnY(double viewportY) const;
    QList<int> visiblePages() const;
    void requestVisiblePages();
    void updateCurrentPage();
    void scrollToLocation(const PdfViewLocation &location);
    // Sets the scroll bars so that the location is at the view's top-left, and nothing else.
    void placeAt(const PdfViewLocation &location);
    // The place to keep across a change of the layout or the scale: the current page where
    // it is on screen.
    PdfViewLocation placeShown() const;
    // Shows `place` again after the layout or the scale changed, with no other page current in
    // between; the page last jumped to stays current.
    void keepPlace(const PdfViewLocation &place);
    void jumpTo(const PdfViewLocation &location);
    void applyScale(double scale);
    std::optional<PdfViewLocation> nearestLocation(QPointF viewportPosition) const;
    // The page's text; null for a page the engine cannot read.
    std::shared_ptr<const pdf::StructuredText> pageText(int pageIndex) const;
    std::optional<qsizetype> textOffsetAt(int pageIndex, QPointF pagePoint) const;
    std::optional<pdf::Selection> selectionBetween(int fromPage, qsizetype fromOffset, int toPage,
                                                   qsizetype toOffset) const;
    void extendDrag(QPointF viewportPosition);
    void copySelection() const;
    void onPageRendered(int pageIndex, quint64 tag, const QImage &image, QSize asked);
    // The pixel size a page is rendered at for the current scale and its current size.
    QSize renderPixelSize(int pageIndex) const;
    // Pages of these sizes drawn by `renderer` (none without one), nothing rendered yet.
    void showPageSlots(QList<QSizeF> pageSizes, std::unique_ptr<PdfPageRenderer> renderer);
    // Lays the pages out, fits them when the view scales itself, and scrolls to the top.
    void showFromTheTop();

    std::shared_ptr<pdf::Document> m_document;
    std::unique_ptr<PdfPageRenderer> m_renderer;
    mutable QSet<int> m_unreadablePages; // reported already
    PageGeometry m_geometry{{}, QMarginsF(4, 4, 4, 4)};
    double m_scale = 1.0;
    bool m_autoScales = false;
    QCache<int, RenderedPage> m_cache; // page index → its latest image
    std::optional<int> m_currentPage;
    std::optional<int> m_pinnedPage; // the page last jumped to, current while in view
    bool m_scrollingToLocation = false;
    // Where placeAt() last put the view, and the scroll values it gave.
    struct HeldPlace {
        PdfViewLocation location;
        int horizontal = 0;
        int vertical = 0;
    };
    std::optional<HeldPlace> m_heldPlace;
    QList<PdfViewLocation> m_back;
    QList<PdfViewLocation> m_forward;
    std::optional<pdf::Selection> m_selection;
    std::optional<std::pair<int, qsizetype>> m_dragAnchor; // page, text offset
    bool m_flash = false;
    QTimer m_flashTimer;
};

} // namespace quarrylume
