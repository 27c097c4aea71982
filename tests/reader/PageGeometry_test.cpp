/*
 * Checks the positions and lookups of a column of pages against a second, deliberately simple
 * layout that adds the pages up one after another. expectSameAsLinear() builds that layout from
 * the geometry's current sizes and margins, so it can be called again after each change. The tests
 * run it over mixed sizes, corrected sizes and new margins; an empty column and fractional sizes
 * have their own checks.
 */
#include "reader/PageGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace quarrylume;

namespace {

// The column laid out page by page from the top, as the lookups must find it.
struct LinearColumn {
    // A sheet is the page itself; its slot also takes in the margins above and below, so the slots
    // fill the column without gaps.
    std::vector<QRectF> sheets;
    std::vector<double> slotEnds;
    double width = 0;

    LinearColumn(const QList<QSizeF> &sizes, QMarginsF margins)
    {
        // Starting at 0, a column without pages is as wide as its side margins.
        double widest = 0;
        for (const QSizeF &size : sizes)
            widest = std::max(widest, size.width());
        width = widest + margins.left() + margins.right();
        double top = 0;
        for (const QSizeF &size : sizes) {
            top += margins.top();
            // Narrower pages are centred on the widest. With margins 16 and 8 and a widest page of
            // 792, a first page of 612 by 792 starts at x = 16 + 90 = 106 and y = 8, and its slot
            // ends at 808.
            sheets.emplace_back(margins.left() + (widest - size.width()) / 2, top, size.width(), size.height());
            // A negative height, as an unset QSizeF has, must not pull the later pages upwards.
            top += std::max(size.height(), 0.0) + margins.bottom();
            slotEnds.push_back(top);
        }
    }
    // A slot's end belongs to the next page. Above the column the answer is page 0, below it the
    // last page, and -1 if there are no pages.
    int pageAt(double y) const
    {
        for (std::size_t i = 0; i < slotEnds.size(); ++i)
            if (slotEnds[i] > y)
                return int(i);
        return int(slotEnds.size()) - 1;
    }
    // Both ends count, so a sheet that merely touches the range is in; a range lying wholly in a
    // margin meets none.
    std::vector<int> pagesMeeting(double top, double bottom) const
    {
        std::vector<int> pages;
        for (std::size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].bottom() >= top && sheets[i].top() <= bottom)
                pages.push_back(int(i));
        return pages;
    }
};

// Both ends of the range are included; one whose last lies before its first gives an empty list.
std::vector<int> pagesOf(PageGeometry::PageRange range)
{
    std::vector<int> pages;
    for (int i = range.first; i <= range.last; ++i)
        pages.push_back(i);
    return pages;
}

// Every lookup against the page-by-page layout: at each slot's and sheet's edges (whole
// points, so the sums are exact), just beside them and outside the column.
void expectSameAsLinear(const PageGeometry &geometry)
{
    const LinearColumn linear(geometry.pageSizes(), geometry.margins());
    // Fatal, since the loops below index the sheets by the geometry's page count.
    ASSERT_EQ(geometry.pageCount(), int(linear.sheets.size()));
    EXPECT_DOUBLE_EQ(geometry.columnWidth(), linear.width);
    EXPECT_DOUBLE_EQ(geometry.columnHeight(), linear.slotEnds.empty() ? 0 : linear.slotEnds.back());
    std::vector<double> probes{-50, -0.5, 1e9};
    for (int i = 0; i < geometry.pageCount(); ++i) {
        EXPECT_EQ(geometry.pageRect(i), linear.sheets[i]) << "page " << i;
        for (double edge : {linear.sheets[i].top(), linear.sheets[i].bottom(), linear.slotEnds[i]})
            for (double delta : {-0.25, 0.0, 0.25})
                probes.push_back(edge + delta);
    }
    for (double y : probes) {
        EXPECT_EQ(geometry.pageAt(y), linear.pageAt(y)) << "at " << y;
        for (double height : {0.0, 100.0, 900.0})
            EXPECT_EQ(pagesOf(geometry.pagesMeeting(y, y + height)), linear.pagesMeeting(y, y + height))
                << "from " << y << " down " << height;
    }
}

QList<QSizeF> mixedSizes(int count)
{
    // Portrait, landscape, a tall one and an empty one now and then, in an irregular order.
    const QSizeF shapes[] = {{612, 792}, {792, 612}, {400, 1400}, {612, 792}, {0, 0}, {500, 300}, {612, 792}};
    QList<QSizeF> sizes;
    // Adding i / 3 keeps the shapes from simply repeating every seven pages: the first picks are
    // 0, 5, 3, 2, 0.
    for (int i = 0; i < count; ++i)
        sizes.append(shapes[(i * 5 + i / 3) % std::size(shapes)]);
    return sizes;
}

TEST(PageGeometry, LookupsOnMixedSizesMatchTheColumnLaidOutPageByPage)
{
    for (int count : {1, 2, 3, 16, 17, 100}) {
        SCOPED_TRACE(count);
        // Without margins one sheet's bottom is the next one's top, so a probe there meets both;
        // the uneven set would show top and bottom mixed up.
        for (const QMarginsF margins : {QMarginsF(), QMarginsF(16, 8, 16, 8), QMarginsF(4, 0, 4, 12)})
            expectSameAsLinear(PageGeometry(mixedSizes(count), margins));
    }
}

// With no pages the height is 0, without the margins' 8 + 8, while the width keeps its 16 + 16.
TEST(PageGeometry, AnEmptyColumnHasNoVisiblePages)
{
    const PageGeometry geometry({}, QMarginsF(16, 8, 16, 8));
    EXPECT_TRUE(geometry.isEmpty());
    EXPECT_EQ(geometry.columnHeight(), 0);
    EXPECT_EQ(geometry.columnWidth(), 32);
    EXPECT_TRUE(geometry.pagesMeeting(0, 1000).isEmpty());
    EXPECT_FALSE(geometry.pageSize(0).isValid());
}

TEST(PageGeometry, CorrectedSizesMoveTheLaterPagesAndTheColumnWidth)
{
    PageGeometry geometry(QList<QSizeF>(40, QSizeF(612, 792)), QMarginsF(16, 8, 16, 8));
    const double topOf30 = geometry.pageRect(30).top();

    // Landscape from page 10 on, in runs, as a renderer reads them.
    for (int first = 10; first < 40; first += 8) {
        // The runs start at 10, 18, 26 and 34, so the last has 6 pages instead of 8.
        const int count = std::min(8, 40 - first);
        const QList<int> changed = geometry.replaceSizes(first, QList<QSizeF>(count, QSizeF(792, 612)));
        ASSERT_EQ(changed.size(), count);
        EXPECT_EQ(changed.front(), first);
        expectSameAsLinear(geometry);
    }
    // Pages 10 to 29 lie above page 30 and each lost 792 - 612 = 180 points, so its top moves from
    // 24248 to 20648.
    EXPECT_DOUBLE_EQ(geometry.pageRect(30).top(), topOf30 - 20 * 180);
    EXPECT_DOUBLE_EQ(geometry.columnWidth(), 792 + 32);

    EXPECT_TRUE(geometry.replaceSizes(10, {QSizeF(792, 612)}).isEmpty()) << "the same size is no change";
    EXPECT_EQ(geometry.replaceSizes(38, QList<QSizeF>(5, QSizeF(612, 792))), (QList<int>{38, 39}))
        << "sizes beyond the last page are left out";

    // The widest pages narrowed again: the column is as wide as the widest left.
    QList<QSizeF> narrow(40, QSizeF(300, 500));
    // Here the widest pages shrink, so the old maximum of 792 no longer holds and must be found
    // anew.
    geometry.replaceSizes(0, narrow);
    EXPECT_DOUBLE_EQ(geometry.columnWidth(), 300 + 32);
    expectSameAsLinear(geometry);

    geometry.setMargins(QMarginsF(2, 3, 4, 5));
    expectSameAsLinear(geometry);
}

// Fractional sizes (A4 in points): the sums may differ in the last bit, so the probes keep
// clear of the edges.
TEST(PageGeometry, FractionalSizesFindTheSamePages)
{
    QList<QSizeF> sizes;
    for (int i = 0; i < 300; ++i)
        sizes.append(i % 3 ? QSizeF(595.276, 841.89) : QSizeF(841.89, 595.276));
    PageGeometry geometry(sizes, QMarginsF(16, 8, 16, 8));
    geometry.replaceSizes(100, QList<QSizeF>(64, QSizeF(419.528, 595.276)));
    // Read back after the correction, so that the reference layout has the new sizes of pages 100
    // to 163 too.
    sizes = geometry.pageSizes();
    const LinearColumn linear(sizes, geometry.margins());
    for (int i = 0; i < 300; ++i) {
        EXPECT_NEAR(geometry.pageRect(i).top(), linear.sheets[i].top(), 1e-6);
        const double middle = linear.sheets[i].center().y();
        EXPECT_EQ(geometry.pageAt(middle), i);
        EXPECT_EQ(pagesOf(geometry.pagesMeeting(middle, middle + 1000)), linear.pagesMeeting(middle, middle + 1000));
    }
}

} // namespace
