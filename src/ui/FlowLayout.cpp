/*
 * Wraps items into rows. The static arrange() computes all frames from sizes alone; the height,
 * the size hint and the final placement go through it, so the height a parent reserves matches the
 * rows later laid out. Hidden items are filtered out before arranging.
 */
#include "ui/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace quarrylume {

FlowLayout::FlowLayout(int spacing, QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // A layout owns its items; takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

// Three items of 40 by 20 in width 100 with spacing 8: the second starts at 48 and ends at 88, the
// third would end at 136 and so wraps to y = 28. The total height is 48.
FlowLayout::Arrangement FlowLayout::arrange(int width, int spacing, const QList<QSize> &sizes)
{
    Arrangement result;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const QSize &size : sizes) {
        // The first item of a row stays, however wide; the gap before an item
        // is already in x, and none is counted after the last of a row.
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        result.frames.append(QRect(QPoint(x, y), size));
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    result.size = QSize(width, y + rowHeight);
    return result;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    // Null past the end is how QLayout's callers know to stop iterating.
    return m_items.value(index, nullptr);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    return arrangeItems(inner).size.height() + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return arrangeItems(UNCONSTRAINED_WIDTH).size.grownBy(margins);
}

QSize FlowLayout::minimumSize() const
{
    // Any width will do: the height follows it.
    const QMargins margins = contentsMargins();
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect content = contentsRect();
    // The frames come from the same filtered list in the same order, so index i names the same
    // item in both; m_items would not match once something is hidden.
    const QList<QLayoutItem *> items = shownItems();
    const Arrangement arrangement = arrangeItems(content.width());
    for (qsizetype i = 0; i < items.size(); ++i)
        items[i]->setGeometry(arrangement.frames[i].translated(content.topLeft()));
}

FlowLayout::Arrangement FlowLayout::arrangeItems(int width) const
{
    QList<QSize> sizes;
    for (const QLayoutItem *item : shownItems())
        sizes.append(item->sizeHint());
    return arrange(width, spacing(), sizes);
}

QList<QLayoutItem *> FlowLayout::shownItems() const
{
    QList<QLayoutItem *> shown;
    // The item of a hidden widget counts as empty, so it leaves neither a hole nor a double gap.
    std::copy_if(m_items.cbegin(), m_items.cend(), std::back_inserter(shown),
                 [](const QLayoutItem *item) { return !item->isEmpty(); });
    return shown;
}

} // namespace quarrylume
