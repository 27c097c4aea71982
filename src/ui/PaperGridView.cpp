/*
 * Turns a wrapping list into a grid and reports what happens on its cards. updateColumns() derives
 * one cell size from the width and gives it to the delegate, which both the base class's layout
 * and cardRect() rely on. A press remembers the card and the point, a long enough move turns them
 * into a drag, and a release forgets the card. Clicks and double clicks leave through emitLater()
 * with the paper's id.
 */
#include "ui/PaperGridView.h"

#include "ui/CoverCache.h"
#include "ui/PaperGridItemDelegate.h"
#include "ui/PaperListModel.h"
#include "ui/PaperMimeData.h"

#include <QApplication>
#include <QDrag>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace quarrylume {

PaperGridView::PaperGridView(PaperListModel &model, CoverCache &covers, bool withPassages, QWidget *parent)
    : QListView(parent), m_model(model), m_delegate(new PaperGridItemDelegate(covers, withPassages, this)),
      m_scrollAnimation(new QPropertyAnimation(verticalScrollBar(), "value", this))
{
    // List mode with a wrapping left-to-right flow lays out a static grid by
    // arithmetic; with uniform sizes nothing is measured per card.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    // Cells tile without spacing; each holds the gap before its card (see updateColumns).
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setDragEnabled(false); // drags are started here, from a card, not from a selection
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(m_delegate);
    setModel(&m_model);
    verticalScrollBar()->setSingleStep(24);
    m_scrollAnimation->setDuration(SCROLL_DURATION_MS);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    // Repaints the whole viewport; painting asks the cache again for each visible card.
    connect(&covers, &CoverCache::coverReady, viewport(), qOverload<>(&QWidget::update));
    updateColumns();
}

void PaperGridView::updateColumns()
{
    // The width the list lays out in: a wrapping flow always leaves room for the scroll bar.
    int width = maximumViewportSize().width();
    if (verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    // Columns have one gap fewer than their number, so one spacing is added back. A width of 900
    // gives 880 usable, 880 / 180 = 4 columns of 880 / 4 - 20 = 200, and cells 220 wide. At 150
    // the division gives 0, and one column of 160 remains.
    const int usable = width - 2 * INSET + COLUMN_SPACING;
    m_columns = std::max(1, usable / (MIN_COLUMN_WIDTH + COLUMN_SPACING));
    const int columnWidth = std::max(MIN_COLUMN_WIDTH, usable / m_columns - COLUMN_SPACING);
    // A cell is the gap before its column and the column: the first starts
    // after the inset, the others after the spacing. Rows are the inset below
    // the top, then the spacing apart.
    const QSize cell(INSET + columnWidth, m_delegate->cardSize().height() + ROW_SPACING);
    // The lower margin is 24 - 20 = 4: with the next cell's upper 20 it makes the row spacing of
    // 24, and the cell less both margins is exactly the card's height.
    const QMargins margins(INSET, INSET, 0, ROW_SPACING - INSET);
    static_assert(INSET == COLUMN_SPACING, "one gap before every column");
    // sizeHint() returns the cell set last. The margins are constant, so an equal size means there
    // is nothing to lay out anew.
    if (cell == m_delegate->sizeHint({}, {}))
        return;
    m_delegate->setCell(cell, margins);
    Q_EMIT m_delegate->sizeHintChanged(QModelIndex());
    scheduleDelayedItemsLayout();
}

void PaperGridView::resizeEvent(QResizeEvent *event)
{
    // Goes first, so that the base class lays out with the new cell.
    updateColumns();
    QListView::resizeEvent(event);
}

QRect PaperGridView::cardRect(const QModelIndex &index) const
{
    return index.isValid() ? m_delegate->cardRect(visualRect(index)) : QRect();
}

QModelIndex PaperGridView::cardAt(const QPoint &viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    return cardRect(index).contains(viewportPoint) ? index : QModelIndex();
}

bool PaperGridView::scrollToCard(const QString &paperId)
{
    const int row = m_model.rowOf(paperId);
    if (row < 0)
        return false;
    // A pending layout would leave the card's rectangle and the scroll range out of date.
    executeDelayedItemsLayout();
    const QRect card = cardRect(m_model.index(row));
    QScrollBar *bar = verticalScrollBar();
    // With the bar at 300, the card's centre at 700 and a viewport 600 high, the target is 300 +
    // 700 - 300 = 700, then kept within the bar's range.
    const int target =
        std::clamp(bar->value() + card.center().y() - viewport()->height() / 2, bar->minimum(), bar->maximum());
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
    return true;
}

template <typename Emit>
void PaperGridView::emitLater(Emit emit)
{
    // The view as context drops the call if the view is destroyed first. Callers capture the id,
    // not the index, since the model may change in between.
    QTimer::singleShot(0, this, std::move(emit));
}

void PaperGridView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    m_pressedCard = QPersistentModelIndex();
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    const QModelIndex card = cardAt(event->position().toPoint());
    if (!card.isValid()) {
        emitLater([this] { Q_EMIT emptySpaceClicked(); });
        event->accept();
        return;
    }
    m_pressedCard = card;
    m_pressPos = event->position().toPoint();
    emitLater([this, id = card.data(PaperListModel::IdRole).toString()] { Q_EMIT cardClicked(id); });
    event->accept();
}

void PaperGridView::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && m_pressedCard.isValid()
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const QModelIndex card = m_pressedCard;
        // Cleared before the drag, whose event loop runs inside startPaperDrag(), so that later
        // moves cannot start a second one.
        m_pressedCard = QPersistentModelIndex();
        startPaperDrag(card);
    }
    event->accept();
}

void PaperGridView::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressedCard = QPersistentModelIndex();
    event->accept();
}

void PaperGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex card = cardAt(event->position().toPoint());
    // Qt delivers the second press of a double click here instead of to mousePressEvent(), so
    // cardClicked comes once, before cardDoubleClicked.
    if (event->button() == Qt::LeftButton && card.isValid())
        emitLater([this, id = card.data(PaperListModel::IdRole).toString()] { Q_EMIT cardDoubleClicked(id); });
    event->accept();
}

void PaperGridView::contextMenuEvent(QContextMenuEvent *event)
{
    // From the keyboard, the menu is the selected card's.
    const bool fromMouse = event->reason() == QContextMenuEvent::Mouse;
    const std::optional<QString> &selected = m_model.selectedId();
    // A selected paper that is not in the model has a negative row, which makes an invalid index.
    const QModelIndex card = fromMouse ? cardAt(event->pos()) // viewport coordinates
                             : selected ? m_model.index(m_model.rowOf(*selected))
                                        : QModelIndex();
    if (!card.isValid()) {
        event->ignore();
        return;
    }
    const QPoint where = fromMouse ? event->globalPos() : viewport()->mapToGlobal(cardRect(card).center());
    Q_EMIT cardMenuRequested(card.data(PaperListModel::IdRole).toString(), where);
    event->accept();
}

void PaperGridView::keyPressEvent(QKeyEvent *event)
{
    // The window handles these (open, clear, remove) whichever child has the focus.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        event->ignore();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

QPixmap PaperGridView::cardPixmap(const QModelIndex &index) const
{
    const QRect cell = visualRect(index);
    const QRect card = m_delegate->cardRect(cell);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(card.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Moves the cell so that the card's corner falls on the pixmap's origin: a cell at (200, 300)
    // with its card at (230, 320) is painted at (-30, -20).
    option.rect = cell.translated(-card.topLeft());
    m_delegate->paint(&painter, option, index);
    return pixmap;
}

void PaperGridView::startPaperDrag(const QModelIndex &index)
{
    const auto paper = index.data(PaperListModel::PaperRole).value<Paper>();
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data, hence release().
    drag->setMimeData(makePaperMimeData(paper).release());
    drag->setPixmap(cardPixmap(index));
    // Keeps the card under the pointer at the spot where it was pressed.
    drag->setHotSpot(m_pressPos - cardRect(index).topLeft());
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

} // namespace quarrylume
