/*
 * Turns page sizes and margins into positions and back: sums over slot heights give a page's top,
 * and a descent through the same sums finds the page at a height. The tree counts from 1, so the
 * page at index i has its slot in node i + 1. The tree and the width counts must agree with the
 * sizes and margins: new margins rebuild both, and new sizes patch them page by page.
 */
#include "reader/PageGeometry.h"

#include <algorithm>
#include <bit>

namespace quarrylume {

PageGeometry::PageGeometry(QList<QSizeF> sizes, QMarginsF margins) : m_sizes(std::move(sizes)), m_margins(margins)
{
    rebuild();
}

QSizeF PageGeometry::pageSize(int pageIndex) const
{
    return pageIndex >= 0 && pageIndex < m_sizes.size() ? m_sizes[pageIndex] : QSizeF();
}

void PageGeometry::setMargins(QMarginsF margins)
{
    m_margins = margins;
    rebuild();
}

double PageGeometry::slotHeight(QSizeF size) const
{
    // A negative height, as in a default QSizeF, counts as 0.
    return m_margins.top() + std::max(size.height(), 0.0) + m_margins.bottom();
}

void PageGeometry::rebuild()
{
    // Linear build: each node takes its own slot, then hands its sum up to its parent.
    const int count = pageCount();
    m_pages.assign(std::size_t(count) + 1, 0.0);
    m_widths.clear();
    for (int i = 0; i < count; ++i) {
        m_pages[std::size_t(i) + 1] += slotHeight(m_sizes[i]);
        // Adds the node's lowest set bit: node 6 hands its sum to node 8. The sum is final by now,
        // since only lower nodes feed it.
        const std::size_t parent = (std::size_t(i) + 1) + ((std::size_t(i) + 1) & (~std::size_t(i)));
        if (parent <= std::size_t(count))
            m_pages[parent] += m_pages[std::size_t(i) + 1];
        ++m_widths[m_sizes[i].width()];
    }
}

void PageGeometry::addToSlot(int pageIndex, double delta)
{
    // Visits each block that contains the slot: with 8 pages, index 2 updates nodes 3, 4 and 8.
    for (std::size_t node = std::size_t(pageIndex) + 1; node < m_pages.size(); node += node & (~node + 1))
        m_pages[node] += delta;
}

QList<int> PageGeometry::replaceSizes(int firstPage, const QList<QSizeF> &sizes)
{
    QList<int> changed;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const qsizetype page = firstPage + i;
        if (page < 0 || page >= m_sizes.size() || m_sizes[page] == sizes[i])
            continue;
        const QSizeF old = m_sizes[page];
        m_sizes[page] = sizes[i];
        addToSlot(int(page), slotHeight(sizes[i]) - slotHeight(old));
        // A width leaves the map with its last page; otherwise columnWidth would still count it as
        // the widest.
        if (const auto width = m_widths.find(old.width()); --width->second == 0)
            m_widths.erase(width);
        ++m_widths[sizes[i].width()];
        changed.append(int(page));
    }
    return changed;
}

double PageGeometry::columnWidth() const
{
    const double widest = m_widths.empty() ? 0 : m_widths.rbegin()->first;
    return widest + m_margins.left() + m_margins.right();
}

double PageGeometry::slotsBefore(int pageIndex) const
{
    double sum = 0;
    // Clears the lowest set bit each time: for index 6, node 6 covers slots 5 and 6, and node 4
    // covers slots 1 to 4.
    for (std::size_t node = std::size_t(pageIndex); node > 0; node &= node - 1)
        sum += m_pages[node];
    return sum;
}

QRectF PageGeometry::pageRect(int pageIndex) const
{
    const QSizeF size = m_sizes[pageIndex];
    const double widest = columnWidth() - m_margins.left() - m_margins.right();
    return {m_margins.left() + (widest - size.width()) / 2.0, slotsBefore(pageIndex) + m_margins.top(), size.width(),
            size.height()};
}

int PageGeometry::firstSlotEndingBelow(double y, bool orAt) const
{
    // Down the tree: skip every block of slots that ends above y (or at it, unless `orAt`).
    std::size_t position = 0;
    double rest = y;
    // With three slots of 100 and y at 100, step 2 is too far (200) and step 1 is taken only
    // without `orAt`, giving index 1 instead of 0.
    for (std::size_t step = std::bit_floor(m_pages.size() - 1); step > 0; step >>= 1) {
        const std::size_t next = position + step;
        if (next < m_pages.size() && (orAt ? m_pages[next] < rest : m_pages[next] <= rest)) {
            position = next;
            rest -= m_pages[next];
        }
    }
    return int(position);
}

int PageGeometry::pageAt(double y) const
{
    return std::min(firstSlotEndingBelow(y, false), pageCount() - 1);
}

PageGeometry::PageRange PageGeometry::pagesMeeting(double top, double bottom) const
{
    if (m_sizes.isEmpty() || bottom < top)
        return {};
    // A sheet ends a bottom margin above its slot's end and starts a top margin below its start.
    const int first = firstSlotEndingBelow(top + m_margins.bottom(), true);
    if (first >= pageCount())
        return {};
    const int last = std::min(firstSlotEndingBelow(bottom - m_margins.top(), false), pageCount() - 1);
    // Applies to a band that ends above the first sheet: with a top margin of 10 and `bottom` at 5
    // the range is 0 to -1, which is empty.
    if (pageRect(last).top() > bottom)
        return {first, last - 1};
    return {first, last};
}

} // namespace quarrylume
