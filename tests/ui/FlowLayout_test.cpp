/*
 * Checks a layout that sets items side by side and wraps them into rows, first as a plain
 * calculation and then in a real widget. The table cases compare exact frames for a spacing of 6,
 * and the widget tests add margins, hidden items and height for width on top of the same
 * arithmetic.
 */
#include "ui/FlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>


// GoogleTest finds PrintTo through the namespace of the argument's type, so these overloads stand
// in the global namespace beside QRect and QSize.
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << '(' << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}
inline void PrintTo(const QSize &s, std::ostream *os)
{
    *os << '(' << s.width() << ", " << s.height() << ')';
}


namespace quarrylume::testing {
namespace {

// The cases fill this struct by position, so the order of the fields matters.
struct ArrangeCase {
    const char *name;
    int width;
    QList<QSize> sizes;
    QList<QRect> frames;
    // Its width is the given width, even where the items use less of it or stick out.
    QSize size;
};

class FlowArrangement : public ::testing::TestWithParam<ArrangeCase> {};

TEST_P(FlowArrangement, PlacesRowsAndSizesToTheWidth)
{
    const ArrangeCase &c = GetParam();
    const FlowLayout::Arrangement arranged = FlowLayout::arrange(c.width, 6, c.sizes);
    EXPECT_EQ(arranged.frames, c.frames);
    EXPECT_EQ(arranged.size, c.size);
}

// In ThirdWraps the third item would run from 92 to 132, past 100, so it moves to y = 20 + 6 = 26
// and the height is 46. Two items of 47 end at 47 + 6 + 47 = 100, which still fits. An item of 150
// keeps its width and gets its own row. In the last case the 30 high item pushes the second row to
// y = 36, ending at 56.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlowArrangement,
    ::testing::Values(
        ArrangeCase{"ThirdWraps", 100, {{40, 20}, {40, 20}, {40, 20}},
                    {{0, 0, 40, 20}, {46, 0, 40, 20}, {0, 26, 40, 20}}, {100, 46}},
        ArrangeCase{"EndingExactlyAtTheWidthStays", 100, {{47, 20}, {47, 20}},
                    {{0, 0, 47, 20}, {53, 0, 47, 20}}, {100, 20}},
        ArrangeCase{"WiderThanTheWidthStandsAlone", 100, {{150, 22}, {10, 10}},
                    {{0, 0, 150, 22}, {0, 28, 10, 10}}, {100, 38}},
        ArrangeCase{"Empty", 100, {}, {}, {100, 0}},
        ArrangeCase{"RowIsAsTallAsItsTallestItem", 100, {{40, 20}, {40, 30}, {40, 20}},
                    {{0, 0, 40, 20}, {46, 0, 40, 30}, {0, 36, 40, 20}}, {100, 56}}),
    [](const ::testing::TestParamInfo<ArrangeCase> &info) { return std::string(info.param.name); });

// Items of fixed sizes in a widget laid out by a FlowLayout.
class FlowWidget : public ::testing::Test {
protected:
    QWidget *addItem(QSize size)
    {
        auto *item = new QWidget(&container);
        item->setFixedSize(size);
        layout->addWidget(item);
        return item;
    }

    QWidget container;
    // The container is declared first because the layout installs itself on it and is then owned
    // by it.
    FlowLayout *layout = new FlowLayout(6, &container);
};

TEST_F(FlowWidget, HeightFollowsTheWidth)
{
    for (int i = 0; i < 3; ++i)
        addItem({40, 20});
    EXPECT_TRUE(container.hasHeightForWidth());
    EXPECT_EQ(container.heightForWidth(100), 46); // two rows
    EXPECT_EQ(container.heightForWidth(132), 20); // 40 + 6 + 40 + 6 + 40 fits one row
    // Without a width the layout sizes itself for 240.
    EXPECT_EQ(layout->sizeHint(), QSize(240, 20));
}

TEST_F(FlowWidget, PlacesItemsAtTheirFramesInsideItsMargins)
{
    // Side margins of 5 leave 100 of the 110, so the frames are those of the last table case moved
    // by (5, 7): 46 becomes 51 and 36 becomes 43.
    layout->setContentsMargins(5, 7, 5, 7);
    QWidget *first = addItem({40, 20});
    QWidget *second = addItem({40, 30});
    QWidget *third = addItem({40, 20});
    container.resize(110, container.heightForWidth(110));
    container.show();
    // Lays the items out now, without waiting for a queued layout request.
    layout->activate();
    EXPECT_EQ(first->geometry(), QRect(5, 7, 40, 20));
    EXPECT_EQ(second->geometry(), QRect(51, 7, 40, 30));
    EXPECT_EQ(third->geometry(), QRect(5, 43, 40, 20));
    EXPECT_EQ(container.height(), 7 + 56 + 7);
}

TEST_F(FlowWidget, HiddenItemsTakeNoPlace)
{
    QWidget *hidden = addItem({40, 20});
    QWidget *shown = addItem({40, 20});
    container.show();
    hidden->hide();
    container.resize(100, 20);
    layout->activate();
    // If the hidden item still counted, this one would stand at x = 46.
    EXPECT_EQ(shown->pos(), QPoint(0, 0));
}

TEST_F(FlowWidget, NoItemsTakeNoHeight)
{
    EXPECT_EQ(container.heightForWidth(100), 0);
}

} // namespace
} // namespace quarrylume::testing
