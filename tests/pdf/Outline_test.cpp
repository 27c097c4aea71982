/*
 * Checks that an outline read from a PDF keeps its nesting, labels and destinations, and that
 * reading ends on looping or very deep trees. bookWithOutline describes the tree written to the
 * file and expectedOutline the same tree as Document must return it, so the two have to be changed
 * together.
 */
#include "PdfTestFiles.h"

using namespace quarrylume;
using namespace quarrylume::testing;
using pdf::Destination;
using pdf::OutlineItem;

namespace {

PdfFixture bookWithOutline()
{
    PdfFixture fixture;
    fixture.pages = {{"page one"}, {"page two"}, {"page three"}};
    // Each item has a label, a zero-based page and its children. Page -1 comes back as no
    // destination, and an empty label stays distinct from a missing one.
    fixture.outline = {
        {"Chapter 1", 0, {{"Section 1.1", 1, {}}, {std::nullopt, 1, {}}}},
        {"", 2, {}},
        {"No destination", -1, {}},
    };
    return fixture;
}

// Where the fixture's destinations point: 72 pt in from the left and the top.
std::optional<Destination> pageTop(int page)
{
    return Destination{page, QPointF(FixtureLayout::MARGIN, FixtureLayout::MARGIN)};
}

QList<OutlineItem> expectedOutline()
{
    return {
        {"Chapter 1", pageTop(0), {{"Section 1.1", pageTop(1), {}}, {std::nullopt, pageTop(1), {}}}},
        {"", pageTop(2), {}},
        {"No destination", std::nullopt, {}},
    };
}

// An empty list counts 0 and each level adds 1, so an item without children gives 1.
int depth(const QList<OutlineItem> &items)
{
    int deepest = 0;
    for (const OutlineItem &item : items)
        deepest = std::max(deepest, 1 + depth(item.children));
    return deepest;
}

} // namespace

TEST(Outline, NestedItemsWithLabelsAndDestinations)
{
    TempDataFolder folder;
    const auto document = openFixture(folder, bookWithOutline());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->outline(), expectedOutline());
}

TEST(Outline, DocumentWithoutOutline)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"text"}};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->outline().isEmpty());
}

// A damaged file whose outline loops back on itself still gives every item once.
TEST(Outline, CyclesEnd)
{
    for (OutlineDefect defect : {OutlineDefect::ChildPointsToAncestor, OutlineDefect::NextLoops}) {
        TempDataFolder folder;
        PdfFixture fixture = bookWithOutline();
        fixture.outlineDefect = defect;
        const auto document = openFixture(folder, fixture);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->outline(), expectedOutline()) << static_cast<int>(defect);
    }
}

TEST(Outline, AbsurdDepthIsCut)
{
    // Built from the innermost item outwards: each round wraps the chain in a new parent, which
    // leaves "level 1" at the top.
    FixtureOutlineItem chain{"level 1000", 0, {}};
    for (int level = 999; level >= 1; --level)
        chain = FixtureOutlineItem{"level " + QString::number(level), 0, {chain}};
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{"text"}};
    fixture.outline = {chain};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    const QList<OutlineItem> outline = document->outline();
    // The cut removes the deepest levels, so the top item survives.
    EXPECT_EQ(depth(outline), pdf::OUTLINE_DEPTH_LIMIT);
    EXPECT_EQ(outline.front().label, "level 1");
}
