#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>

#include <map>
#include <vector>

namespace quarrylume {

// Where the pages of a continuous vertical column lie, in points from the column's top-left
// corner: each page is a sheet of its size with the margins around it (its slot), the slots
// stacked from the top and the sheets centred in the widest slot. Every lookup costs
// O(log n) or less and a size change O(log n) per page changed, so long books scroll, paint
// and take their corrected sizes as fast as short ones: the slots' heights are kept as a
// Fenwick tree of prefix sums and the widths as a count per width.
class PageGeometry {
public:
    struct PageRange {
        int first = 0;
        int last = -1;
        bool isEmpty() const { return last < first; }
    };

    PageGeometry() : PageGeometry({}, QMarginsF()) {}
    PageGeometry(QList<QSizeF> sizes, QMarginsF margins);

    int pageCount() const { return int(m_sizes.size()); }
    bool isEmpty() const { return m_sizes.isEmpty(); }
    const QList<QSizeF> &pageSizes() const { return m_sizes; }
    // Invalid for a page that is not there.
    QSizeF pageSize(int pageIndex) const;
    QMarginsF margins() const { return m_margins; }
    void setMargins(QMarginsF margins);
    // Puts these sizes in place from `firstPage` on (sizes beyond the last page are left out);
    // returns the pages whose size changed, ascending.
    QList<int> replaceSizes(int firstPage, const QList<QSizeF> &sizes);

    // The widest sheet with its side margins.
    double columnWidth() const;
    double columnHeight() const { return slotsBefore(pageCount()); }
    // The sheet of a page that is there.
    QRectF pageRect(int pageIndex) const;
    // The page whose slot holds the height `y` (at a boundary, the lower one); the first page
    // above the column, the last below it. The column must not be empty.
    int pageAt(double y) const;
    // The pages whose sheets meet the band from `top` to `bottom`, edges included.
    PageRange pagesMeeting(double top, double bottom) const;

private:
    double slotHeight(QSizeF size) const;
    // The height of the slots of the pages before `pageIndex`.
    double slotsBefore(int pageIndex) const;
    // The first page whose slot ends below `y` (or at it, when `orAt`); pageCount() if none.
    int firstSlotEndingBelow(double y, bool orAt) const;
    void addToSlot(int pageIndex, double delta);
    void rebuild();

    QList<QSizeF> m_sizes;
    QMarginsF m_margins;
    std::vector<double> m_pages; // Fenwick tree of the slots' heights, 1-based
    std::map<double, int> m_widths; // sheet width → pages of that width
};

} // namespace quarrylume
