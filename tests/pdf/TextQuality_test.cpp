// What the page text holds beyond the engine's raw glyph order: right-to-left
// lines in logical order, words hyphenated at a line end whole, glyphs without
// a Unicode value left out; every character keeps its own box.

#include "PdfTestFiles.h"

#include <algorithm>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

// The page text of a one-page fixture; fails the test when the structured text
// disagrees with it or a character other than a line break or a space lacks a box.
struct ExtractedPage {
    std::unique_ptr<pdf::Document> document;
    std::shared_ptr<const pdf::StructuredText> text;

    QString string() const { return text ? text->text() : QString(); }
};

ExtractedPage extract(const TempDataFolder &folder, const FixturePage &page)
{
    PdfFixture fixture;
    fixture.pages = {page};
    ExtractedPage extracted{openFixture(folder, fixture), nullptr};
    if (!extracted.document)
        return extracted;
    extracted.text = extracted.document->structuredText(0);
    EXPECT_EQ(extracted.document->pageText(0).value_or(QString()), extracted.string());
    for (qsizetype i = 0; i < extracted.text->size(); ++i) {
        const QChar c = extracted.text->text()[i];
        if (c != u'\n' && c != u' ') {
            EXPECT_FALSE(extracted.text->boxAt(i).isNull()) << "no box at " << i;
        }
    }
    return extracted;
}

// Right-to-left text as a writer places it: the characters of the line from
// left to right.
QString visualOrder(const QString &rightToLeftLine)
{
    QString reversed = rightToLeftLine;
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

} // namespace

TEST(TextQuality, RightToLeftLinesComeOutInLogicalOrder)
{
    struct Case {
        QString drawn, expected;
        std::optional<int> wordGap = std::nullopt;
    };
    const QList<Case> cases = {
        {visualOrder(u"שלום עולם"_qs), u"שלום עולם"_qs},
        // Words separated by a gap instead of a space glyph.
        {visualOrder(u"مرحبا بالعالم"_qs), u"مرحبا بالعالم"_qs, 244},
        {u"ףוס 12 קרפ"_qs, u"פרק 12 סוף"_qs},                 // a number keeps its order
        {u"ףוס abc 123 הלימ"_qs, u"מילה abc 123 סוף"_qs},     // so does a left-to-right run
        {u"see םולש here"_qs, u"see שלום here"_qs},           // a word in a left-to-right line
        {u"(םולש) ןאכ"_qs, u"כאן (שלום)"_qs},                 // brackets mirrored back
        {u"plain text - (no change)"_qs, u"plain text - (no change)"_qs},
    };
    for (const Case &c : cases) {
        TempDataFolder folder;
        const ExtractedPage page = extract(folder, {c.drawn, std::nullopt, c.wordGap});
        EXPECT_EQ(page.string(), c.expected) << c.expected.toStdString();
    }
}

TEST(TextQuality, RightToLeftCharactersKeepTheirBoxes)
{
    TempDataFolder folder;
    const ExtractedPage page = extract(folder, {visualOrder(u"שלום עולם"_qs), std::nullopt, 244});
    ASSERT_EQ(page.string(), u"שלום עולם"_qs);
    const pdf::StructuredText &text = *page.text;
    // The first letter read is the rightmost; each next one lies to its left.
    for (qsizetype i = 1; i < 4; ++i)
        EXPECT_LE(text.boxAt(i).right(), text.boxAt(i - 1).left() + 0.01) << i;
    EXPECT_TRUE(text.boxAt(4).isNull()); // the space put in at the gap
    EXPECT_LT(text.boxAt(5).right(), text.boxAt(3).left());
    EXPECT_NEAR(text.boxAt(8).left(), FixtureLayout::MARGIN, 0.5);

    const auto word = page.document->selectionForRange(0, 5, 4);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->string(), u"עולם"_qs);
    EXPECT_EQ(word->boundsForPage(0), text.boxAt(8).united(text.boxAt(5)));
}

TEST(TextQuality, WordsHyphenatedAtALineEndAreJoined)
{
    struct Case {
        QString drawn, expected;
    };
    const QList<Case> cases = {
        {"the jour-\nnals of the society", "the journals\nof the society"},
        {"jour-\nnals", "journals"},
        {"inter\u00AD\nnational law", "international\nlaw"}, // soft hyphen
        {"hy\u2010\nphen", "hyphen"},
        {"one co-\nop-\nerative line", "one cooperative\nline"}, // a line of one hyphenated word
        {"self-attention works\nwell", "self-attention works\nwell"},
        {"pre- and post-\nprocessing steps", "pre- and postprocessing\nsteps"},
        {"the Self-\nAttention layer", "the Self-\nAttention layer"}, // a capital starts a new word
        {"in 2-\nthe", "in 2-\nthe"},
        {"a list -\nitem", "a list -\nitem"},
        {"last line ends-", "last line ends-"},
    };
    for (const Case &c : cases) {
        TempDataFolder folder;
        const ExtractedPage page = extract(folder, {c.drawn});
        EXPECT_EQ(page.string(), c.expected) << c.drawn.toStdString();
    }
}

TEST(TextQuality, SelectionOfAJoinedWordCoversBothLines)
{
    TempDataFolder folder;
    const ExtractedPage page = extract(folder, {"the jour-\nnals of x"});
    ASSERT_EQ(page.string(), "the journals\nof x");
    const pdf::StructuredText &text = *page.text;

    const auto word = page.document->selectionForRange(0, 4, 8);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->string(), "journals");
    const QList<QRectF> rects = word->rectsForPage(0);
    ASSERT_EQ(rects.size(), 2);
    EXPECT_EQ(rects[0], text.bounds(4, 4));  // "jour" on the first line
    EXPECT_EQ(rects[1], text.bounds(8, 4));  // "nals" on the second
    EXPECT_GT(rects[0].left(), FixtureLayout::MARGIN + 10);
    EXPECT_NEAR(rects[1].left(), FixtureLayout::MARGIN, 0.5);
    EXPECT_GT(rects[1].top(), rects[0].bottom() - 4);
    EXPECT_EQ(word->boundsForPage(0), rects[0].united(rects[1]));

    // Past the joined word the text goes on with the rest of the second line.
    const qsizetype of = page.string().indexOf("of");
    EXPECT_LT(text.boxAt(11).right(), text.boxAt(of).left());
    EXPECT_NEAR(text.boxAt(of).top(), text.boxAt(8).top(), 0.01);
    // The whole text: "the jour", then "nals" and "of x" (the space between them went with the join).
    EXPECT_EQ(text.lineRects(0, page.string().size()).size(), 3);
}

TEST(TextQuality, GlyphsWithoutAUnicodeValueAreLeftOut)
{
    struct Case {
        QString drawn, expected;
    };
    const QList<Case> cases = {
        {"a\uFFFDb c", "ab c"},
        {"x \uFFFD y", "x y"},
        {"\uFFFD\uFFFD\nnext", "next"},
        {"end \uFFFD", "end"},
        {"\uFFFD", ""},
    };
    for (const Case &c : cases) {
        TempDataFolder folder;
        const ExtractedPage page = extract(folder, {c.drawn});
        EXPECT_EQ(page.string(), c.expected) << c.expected.toStdString();
    }

    TempDataFolder folder;
    const ExtractedPage page = extract(folder, {"a\uFFFDb"});
    ASSERT_EQ(page.string(), "ab");
    // 'b' keeps its place after the left-out glyph.
    EXPECT_GT(page.text->boxAt(1).left(), page.text->boxAt(0).right() + 4);
    EXPECT_EQ(page.document->pageText(0), "ab");
}
