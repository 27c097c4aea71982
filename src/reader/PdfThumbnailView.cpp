/*
 * Lists the pages of a PdfView's document as thumbnails, one row per page, and keeps the selected
 * row and the view's current page in step. PdfThumbnailModel holds page sizes and a bounded cache
 * of images, and ThumbnailDelegate draws them. requestVisibleThumbnails() collects rows without an
 * image down to the viewport's bottom edge and hands them to a PdfPageRenderer, whose images
 * return through onThumbnailRendered() into the model. reload() starts over when the view, its
 * document or the thumbnail size changes. Requests that follow a model change are queued, because
 * the list must lay out its rows before their rectangles can be asked for.
 */
#include "reader/PdfThumbnailView.h"

#include "pdf/Document.h"
#include "reader/PdfPageRenderer.h"
#include "reader/PdfView.h"

#include <QAbstractListModel>
#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <algorithm>

namespace quarrylume {

namespace {

// Counted in kilobytes, like the costs in setImage(). At four bytes per pixel a 120 x 160 image
// costs 75, so about 650 of them fit.
constexpr int THUMBNAIL_CACHE_KB = 48 * 1024;
constexpr int LABEL_HEIGHT = 18;
constexpr int PADDING = 6;
// Lets the delegate get a row's fitted size through the model's data() without knowing the model's
// type.
constexpr int ThumbnailSizeRole = Qt::UserRole + 1;

// The size a page of `pageSize` takes when fitted into `box`, aspect kept.
QSize fitted(QSizeF pageSize, QSize box)
{
    // A page without a usable size takes the whole box, so its row still has a shape.
    if (pageSize.isEmpty())
        return box;
    // In a 120 x 160 box an 800 x 600 page becomes 120 x 90. A 10 x 10000 page would round to a
    // width of 0 and is kept at 1.
    return pageSize.scaled(QSizeF(box), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
}

} // namespace

// One row per page: its number, its size fitted to the thumbnail box and, once rendered, its image.
class PdfThumbnailModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void reset(QList<QSizeF> pageSizes, QSize box)
    {
        beginResetModel();
        m_pageSizes = std::move(pageSizes);
        m_box = box;
        m_images.clear();
        endResetModel();
    }

    // New sizes for the same pages: the rows keep their images and are laid out again.
    void correctPageSizes(QList<QSizeF> pageSizes)
    {
        // The number of rows changes in reset() alone; a list of another length does not describe
        // these rows.
        if (pageSizes.size() != m_pageSizes.size())
            return;
        Q_EMIT layoutAboutToBeChanged();
        for (qsizetype row = 0; row < pageSizes.size(); ++row) {
            // hasImage() is false for these rows afterwards, which makes the next request ask for
            // them again.
            if (pageSizes[row] != m_pageSizes[row])
                m_images.remove(int(row)); // drawn for the old shape
        }
        m_pageSizes = std::move(pageSizes);
        Q_EMIT layoutChanged();
    }

    void setImage(int row, const QImage &image)
    {
        if (row < 0 || row >= m_pageSizes.size())
            return;
        // The cache owns the copy and may drop older images to make room; their rows are asked for
        // again when next in sight. A null image costs 1 and is stored too, so a page that could
        // not be rendered is not requested over and over.
        m_images.insert(row, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes() / 1024));
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole});
    }

    bool hasImage(int row) const { return m_images.contains(row); }
    // A row out of range yields an empty page size, and so the full box.
    QSize thumbnailSize(int row) const { return fitted(m_pageSizes.value(row), m_box); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Rows have no children, so a valid parent has none to count.
        return parent.isValid() ? 0 : static_cast<int>(m_pageSizes.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_pageSizes.size())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return QString::number(index.row() + 1);
        case Qt::DecorationRole:
            // Looking an image up also marks it as recently used, so rows being painted are the
            // last to leave the cache.
            if (const QImage *image = m_images.object(index.row()))
                return *image;
            return {};
        case ThumbnailSizeRole:
            return thumbnailSize(index.row());
        default:
            return {};
        }
    }

private:
    QList<QSizeF> m_pageSizes;
    QSize m_box;
    QCache<int, QImage> m_images{THUMBNAIL_CACHE_KB};
};

namespace {

// A page sheet with its number below; the current page gets a highlighted frame.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize thumb = index.data(ThumbnailSizeRole).toSize();
        // A 120 x 160 thumbnail gives a row 160 + 12 + 18 = 190 high and at least 132 wide.
        return {std::max(option.rect.width(), thumb.width() + 2 * PADDING), thumb.height() + 2 * PADDING + LABEL_HEIGHT};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QSize thumb = index.data(ThumbnailSizeRole).toSize();
        const QRect sheet(option.rect.left() + (option.rect.width() - thumb.width()) / 2, option.rect.top() + PADDING,
                          thumb.width(), thumb.height());
        const bool current = option.state & QStyle::State_Selected;
        const QColor highlight = option.palette.color(QPalette::Highlight);
        // The frame is painted first and reaches 4 pixels beyond the sheet; the sheet then covers
        // its middle, leaving a coloured rim.
        if (current) {
            QPainterPath frame;
            frame.addRoundedRect(QRectF(sheet).adjusted(-4, -4, 4, 4), 4, 4);
            painter->fillPath(frame, highlight);
        }
        // A translucent edge, one pixel wide and two at the bottom, sets the white sheet off from
        // the background.
        painter->fillRect(sheet.adjusted(-1, -1, 1, 2), QColor(0, 0, 0, 40));
        // The blank sheet is what shows until the image arrives, or for good when the image is
        // null.
        painter->fillRect(sheet, Qt::white);
        const QImage image = index.data(Qt::DecorationRole).value<QImage>();
        if (!image.isNull()) {
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            // The image is in device pixels and the sheet in logical ones: at a pixel ratio of 2,
            // a 240 x 320 image is drawn into 120 x 160.
            painter->drawImage(sheet, image);
        }
        // For a thumbnail of height h the label spans h + 9 to h + 25 within the row, inside the h
        // + 30 that sizeHint() reserves.
        const QRect label(option.rect.left(), sheet.bottom() + 4, option.rect.width(), LABEL_HEIGHT - 2);
        QFont font = option.font;
        font.setPointSizeF(font.pointSizeF() * 0.85);
        if (current)
            font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(option.palette.color(current ? QPalette::Text : QPalette::PlaceholderText));
        painter->drawText(label, Qt::AlignHCenter | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

} // namespace

PdfThumbnailView::PdfThumbnailView(QWidget *parent) : QListView(parent), m_model(new PdfThumbnailModel(this))
{
    setModel(m_model);
    setItemDelegate(new ThumbnailDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Pages of one document can differ in shape, so each row's height has to be asked for.
    setUniformItemSizes(false);
    setSpacing(2);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setMouseTracking(false);
    // clicked comes from the mouse, not from setCurrentIndex(), so followCurrentPage() does not
    // send the view back to the top of the page it is showing.
    connect(this, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (m_view && index.isValid())
            m_view->goToPage(index.row());
    });
}

PdfThumbnailView::~PdfThumbnailView() = default;

void PdfThumbnailView::setPdfView(PdfView *view)
{
    // The stored connections are cut before m_view changes, so the former view can no longer
    // trigger a reload here.
    for (const auto &connection : std::as_const(m_viewConnections))
        disconnect(connection);
    m_viewConnections.clear();
    m_view = view;
    if (view) {
        m_viewConnections.append(connect(view, &PdfView::documentChanged, this, &PdfThumbnailView::reload));
        m_viewConnections.append(connect(view, &PdfView::pageChanged, this, &PdfThumbnailView::followCurrentPage));
        m_viewConnections.append(connect(view, &PdfView::pageSizesChanged, this, [this] {
            m_model->correctPageSizes(m_view->pageSizes());
            // Rows whose shape changed lost their images; they are laid out on the next turn.
            QMetaObject::invokeMethod(this, &PdfThumbnailView::requestVisibleThumbnails, Qt::QueuedConnection);
        }));
    }
    reload();
}

PdfView *PdfThumbnailView::pdfView() const
{
    return m_view;
}

void PdfThumbnailView::setThumbnailSize(QSize size)
{
    // An empty size would leave no box to fit pages into, and an unchanged one would throw away
    // good images.
    if (size == m_thumbnailSize || size.isEmpty())
        return;
    m_thumbnailSize = size;
    reload();
}

QSize PdfThumbnailView::thumbnailSize() const
{
    return m_thumbnailSize;
}

bool PdfThumbnailView::hasThumbnail(int pageIndex) const
{
    return m_model->hasImage(pageIndex);
}

void PdfThumbnailView::reload()
{
    // Destroying the renderer joins its thread and discards its queued deliveries, so no image of
    // the former document can land in the new rows. The next request creates a renderer for the
    // present document.
    m_renderer.reset();
    // The view laid its pages out already; their sizes come from there, not from the document.
    m_model->reset(m_view && m_view->document() ? m_view->pageSizes() : QList<QSizeF>(), m_thumbnailSize);
    followCurrentPage();
    // The rows are laid out on the next turn of the event loop.
    QMetaObject::invokeMethod(this, &PdfThumbnailView::requestVisibleThumbnails, Qt::QueuedConnection);
}

void PdfThumbnailView::followCurrentPage()
{
    const std::optional<int> page = m_view ? m_view->currentPageIndex() : std::nullopt;
    // The view may have no current page, or one the model has no row for.
    if (!page || *page >= m_model->rowCount()) {
        clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(*page);
    // In single selection mode this also selects the row, which is the state the delegate
    // highlights.
    setCurrentIndex(index);
    scrollTo(index);
}

void PdfThumbnailView::requestVisibleThumbnails()
{
    // Requests made while hidden are dropped here; showEvent() makes up for them.
    if (!isVisible() || m_model->rowCount() == 0)
        return;
    const auto document = m_view ? m_view->document() : nullptr;
    if (!document)
        return;
    if (!m_renderer) {
        // Opened only once thumbnails are seen: a reader that never shows them never opens the file a third time.
        m_renderer = std::make_unique<PdfPageRenderer>(document->path(), document->fileIdentity());
        connect(m_renderer.get(), &PdfPageRenderer::rendered, this, &PdfThumbnailView::onThumbnailRendered);
    }
    QList<PdfPageRenderer::Job> jobs;
    const QRect area = viewport()->rect();
    const QModelIndex first = indexAt(area.topLeft() + QPoint(area.width() / 2, 1));
    for (int row = first.isValid() ? first.row() : 0; row < m_model->rowCount(); ++row) {
        const QRect rect = visualRect(m_model->index(row));
        // Rows run downwards, so the first one that starts below the viewport ends the search.
        if (rect.top() > area.bottom())
            break;
        if (m_model->hasImage(row))
            continue;
        jobs.append({row, renderPixelSize(row), 0});
    }
    // Replaces the jobs not yet started, so rows scrolled past no longer hold up those now in
    // sight.
    m_renderer->render(std::move(jobs));
}

QSize PdfThumbnailView::renderPixelSize(int row) const
{
    // At a pixel ratio of 1.5 a 120 x 160 thumbnail is rendered at 180 x 240.
    return m_model->thumbnailSize(row) * devicePixelRatioF();
}

// Jobs are sent with tag 0, so the tag tells nothing; the pixel size asked for is what marks an
// image as out of date.
void PdfThumbnailView::onThumbnailRendered(int pageIndex, quint64, const QImage &image, QSize asked)
{
    // An image asked for before the page's size was corrected is not the page any more.
    if (pageIndex < 0 || pageIndex >= m_model->rowCount() || asked != renderPixelSize(pageIndex))
        return;
    m_model->setImage(pageIndex, image);
}

void PdfThumbnailView::resizeEvent(QResizeEvent *event)
{
    // The base class lays out the rows for the new size first; the request below reads their
    // rectangles.
    QListView::resizeEvent(event);
    requestVisibleThumbnails();
}

void PdfThumbnailView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    // Catches up with page changes and requests that came while the list was hidden.
    followCurrentPage();
    requestVisibleThumbnails();
}

void PdfThumbnailView::scrollContentsBy(int dx, int dy)
{
    // The rows must have moved before their rectangles tell which are in sight.
    QListView::scrollContentsBy(dx, dy);
    requestVisibleThumbnails();
}

} // namespace quarrylume
