/*
 * Checks how ranges of page text become selections with a text, page list and rectangles, and how
 * selections combine. The fixture opens one two-page document for each test, and select finds a
 * word in the page text and asks for the range it covers. Expected rectangles are taken from the
 * structured text of the same page, so the tests tie selection geometry to character boxes rather
 * than to fixed coordinates.
 */
#include "PdfTestFiles.h"

using namespace quarrylume;
using namespace quarrylume::testing;
using pdf::Selection;

namespace {

struct SelectionFixture : ::testing::Test {
    void SetUp() override
    {
        PdfFixture fixture;
        fixture.pages = {{"alpha beta gamma\ndelta epsilon"}, {"second page words"}};
        document = openFixture(folder, fixture);
        // A fatal failure in SetUp keeps the test body from running, so tests can use document
        // without checking it.
        ASSERT_NE(document, nullptr);
    }

    // Selects the first occurrence of the word. If it is missing, the offset is -1 and no
    // selection comes back; the failure is recorded and an empty Selection returned, as a fatal
    // assertion cannot be used in a function that returns a value.
    Selection select(int page, const QString &word) const
    {
        const qsizetype offset = document->pageText(page)->indexOf(word);
        auto selection = document->selectionForRange(page, offset, word.size());
        EXPECT_TRUE(selection.has_value()) << word.toStdString();
        return selection.value_or(Selection());
    }

    // Declared before document, so the document is destroyed first.
    TempDataFolder folder;
    std::unique_ptr<pdf::Document> document;
};

} // namespace

TEST_F(SelectionFixture, RangeGivesItsTextAndBounds)
{
    const Selection beta = select(0, "beta");
    EXPECT_EQ(beta.string(), "beta");
    EXPECT_EQ(beta.pages(), QList<int>{0});
    const QRectF bounds = beta.boundsForPage(0);
    const auto text = document->structuredText(0);
    // In "alpha beta gamma" the word "beta" covers offsets 6 to 9.
    EXPECT_EQ(bounds.left(), text->boxAt(6).left());
    EXPECT_EQ(bounds.right(), text->boxAt(9).right());
    EXPECT_TRUE(beta.boundsForPage(1).isNull());
    EXPECT_EQ(beta.rectsForPage(0), QList<QRectF>{bounds});
}

TEST_F(SelectionFixture, RangeOverTwoLinesHasOneRectanglePerLine)
{
    const QString page = *document->pageText(0);
    const qsizetype start = page.indexOf("gamma");
    // From "gamma" at 11 to the end of "delta" at 17 + 5 = 22 is a length of 11, which includes
    // the line break.
    const auto selection = document->selectionForRange(0, start, page.indexOf("delta") + 5 - start);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->string(), "gamma\ndelta");
    const QList<QRectF> rects = selection->rectsForPage(0);
    ASSERT_EQ(rects.size(), 2);
    EXPECT_LT(rects[0].bottom(), rects[1].bottom());
    EXPECT_EQ(selection->boundsForPage(0), rects[0].united(rects[1]));
}

TEST_F(SelectionFixture, RangesOutsideTheTextGiveNone)
{
    const qsizetype size = document->pageText(0)->size();
    EXPECT_EQ(document->selectionForRange(0, -1, 3), std::nullopt);
    EXPECT_EQ(document->selectionForRange(0, 0, 0), std::nullopt);
    // The text has 30 characters, so this range would end at 31. It is refused whole, not
    // shortened; the last check below ends exactly at 30 and is accepted.
    EXPECT_EQ(document->selectionForRange(0, size - 2, 3), std::nullopt);
    EXPECT_EQ(document->selectionForRange(0, size, 1), std::nullopt);
    EXPECT_EQ(document->selectionForRange(2, 0, 1), std::nullopt);
    EXPECT_TRUE(document->selectionForRange(0, size - 3, 3));
}

TEST_F(SelectionFixture, CopyIsIndependentAndAddSelectionIsAUnion)
{
    const Selection beta = select(0, "beta");
    Selection combined = beta;
    combined.addSelection(select(1, "page"));
    combined.addSelection(select(0, "delta"));
    EXPECT_EQ(beta.string(), "beta"); // the original is untouched
    EXPECT_EQ(beta.pages(), QList<int>{0});

    // The parts are ordered by page and position, not by when they were added: "delta" came last
    // but stands before "page". Separate ranges are joined by a line break.
    EXPECT_EQ(combined.string(), "beta\ndelta\npage");
    EXPECT_EQ(combined.pages(), (QList<int>{0, 1}));
    EXPECT_EQ(combined.boundsForPage(0), beta.boundsForPage(0).united(select(0, "delta").boundsForPage(0)));
    EXPECT_EQ(combined.boundsForPage(1), select(1, "page").boundsForPage(1));
}

TEST_F(SelectionFixture, OverlappingAndTouchingRangesMerge)
{
    Selection selection = *document->selectionForRange(0, 6, 4);        // "beta"
    selection.addSelection(*document->selectionForRange(0, 8, 5));      // "ta ga"
    selection.addSelection(*document->selectionForRange(0, 13, 3));     // "mma", touching
    // The last number is a length, not an end: 6 to 10, 8 to 13 and 13 to 16 merge into one range
    // that starts at 6 and has 16 - 6 = 10 characters.
    EXPECT_EQ(selection.ranges(), (QList<Selection::Range>{{0, 6, 10}}));
    EXPECT_EQ(selection.string(), "beta gamma");
    // Adding an empty selection changes nothing.
    selection.addSelection(Selection());
    EXPECT_EQ(selection.string(), "beta gamma");
    EXPECT_TRUE(Selection().isEmpty());
    EXPECT_EQ(Selection().string(), "");
}

// Offsets are UTF-16 offsets: the character U+1D400 takes two units, and the
// word after it is selected exactly at its own characters.
TEST(SelectionOffsets, WordAfterACharacterOutsideTheBasicPlane)
{
    TempDataFolder folder;
    PdfFixture fixture;
    fixture.pages = {{QString::fromUtf8("\U0001D400word end")}};
    const auto document = openFixture(folder, fixture);
    ASSERT_NE(document, nullptr);
    const QString page = *document->pageText(0);
    ASSERT_EQ(page, QString::fromUtf8("\U0001D400word end"));
    ASSERT_EQ(page.indexOf("word"), 2);

    const auto word = document->selectionForRange(0, 2, 4);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->string(), "word");
    const auto text = document->structuredText(0);
    const QRectF letter = text->boxAt(0);
    EXPECT_EQ(text->boxAt(1), letter); // both units of the character carry its box
    const QRectF bounds = word->boundsForPage(0);
    EXPECT_NEAR(letter.left(), FixtureLayout::MARGIN, 0.5);
    EXPECT_GE(bounds.left(), letter.right() - 0.01); // starts after the U+1D400 glyph
    EXPECT_EQ(bounds.left(), text->boxAt(2).left());
    EXPECT_EQ(bounds.right(), text->boxAt(5).right());
    EXPECT_LT(bounds.right(), text->boxAt(7).left()); // ends before "end"

    const auto character = document->selectionForRange(0, 0, 2);
    ASSERT_TRUE(character);
    EXPECT_EQ(character->string(), QString::fromUtf8("\U0001D400"));
    EXPECT_EQ(character->boundsForPage(0), letter);
}
