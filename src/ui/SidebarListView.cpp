/*
 * Lets papers be dropped on sidebar rows and reports a drop as paperDropped instead of changing
 * the model. The drag handlers replace those of the base class: entering decodes the paper into
 * m_dragged, moves look up the row under the pointer and mark it, and leaving or dropping clears
 * both. paintEvent draws the outline from m_dropTarget.
 */
#include "ui/SidebarListView.h"

#include "ui/PaperMimeData.h"
#include "ui/SidebarModel.h"

#include <QDragEnterEvent>
#include <QPainter>

namespace quarrylume {

SidebarListView::SidebarListView(SidebarModel &model, QWidget *parent) : QListView(parent), m_model(model)
{
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false); // the outline of the target row stands for it
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setIconSize(QSize(16, 16));
    setSpacing(1);
}

std::optional<SidebarItem> SidebarListView::dropItemAt(const QPoint &pos) const
{
    const std::optional<SidebarItem> item = m_model.itemAt(indexAt(pos));
    if (item && SidebarModel::acceptsDrops(*item))
        return item;
    return std::nullopt;
}

void SidebarListView::setDropTarget(const QModelIndex &index)
{
    if (index == m_dropTarget)
        return;
    m_dropTarget = index;
    // The whole viewport is repainted, which covers the old outline as well as the new one.
    viewport()->update();
}

void SidebarListView::dragEnterEvent(QDragEnterEvent *event)
{
    m_dragged = paperFromMimeData(event->mimeData());
    if (!m_dragged) {
        event->ignore();
        return;
    }
    // The drag is accepted wherever it enters, as Qt sends no move events after a refused enter.
    event->acceptProposedAction();
}

void SidebarListView::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_dragged || !dropItemAt(pos)) {
        setDropTarget({});
        event->ignore();
        // Scrolling also works over rows that take no drops, so that targets past the edge can be
        // reached.
        if (m_dragged)
            scrollNear(pos);
        return;
    }
    setDropTarget(indexAt(pos));
    event->acceptProposedAction();
    scrollNear(pos);
}

void SidebarListView::scrollNear(const QPoint &pos)
{
    // A long list of tags scrolls while a drag rests near its top or bottom edge.
    const int margin = autoScrollMargin();
    // With a margin of 16 and a viewport 300 high, y 10 and y 290 start scrolling (290 is above
    // 284), while y 150 does not.
    if (hasAutoScroll() && (pos.y() < margin || pos.y() > viewport()->height() - margin))
        startAutoScroll();
}

void SidebarListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dragged.reset();
    setDropTarget({});
    event->accept();
}

void SidebarListView::dropEvent(QDropEvent *event)
{
    const std::optional<Paper> paper = paperFromMimeData(event->mimeData());
    const std::optional<SidebarItem> item = dropItemAt(event->position().toPoint());
    m_dragged.reset();
    setDropTarget({});
    if (!paper || !item) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Q_EMIT paperDropped(*paper, *item);
}

void SidebarListView::paintEvent(QPaintEvent *event)
{
    // The rows are painted first so that the outline lies on top of them.
    QListView::paintEvent(event);
    if (!m_dropTarget.isValid())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on the path, so an inset of 1 keeps the outline within the row.
    painter.drawRoundedRect(QRectF(visualRect(m_dropTarget)).adjusted(1, 1, -1, -1), 4, 4);
}

} // namespace quarrylume
