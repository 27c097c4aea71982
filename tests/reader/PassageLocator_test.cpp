/*
 * Writes small one-page PDFs, opens them and checks where the passage functions place a quoted
 * text on page 0. The words of a passage are tested first. Then come exact matches, which ignore
 * case and accents, and then the search by separate words that takes over when the passage as a
 * whole is not on the page. linesAt controls how far apart words lie, pageWith turns that text
 * into an open document, and rangeTexts and lineOf translate a selection back into words and line
 * numbers.
 */
#include "reader/PassageLocator.h"

#include "support/PdfFixture.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quarrylume;
using namespace quarrylume::testing;
using pdf::Selection;

namespace {

// Lines of a page; unnamed lines stay empty. 14 pt between lines, so 15 lines are 210 pt apart.
QString linesAt(std::initializer_list<std::pair<int, QString>> lines)
{
    QStringList page;
    for (const auto &[index, line] : lines) {
        while (page.size() <= index)
            page.append(QStringLiteral("."));
        page[index] = line;
    }
    // No break follows the last line, so the number of breaks before a text equals its line index,
    // which lineOf relies on.
    return page.join(u'\n');
}

class PassageLocatorTest : public ::testing::Test {
protected:
    // The reference stays valid when later calls grow `documents`, because the vector moves only
    // the pointers and not the documents.
    const pdf::Document &pageWith(const QString &text)
    {
        PdfFixture fixture;
        fixture.pages = {{text}};
        // The counter gives each document of a test its own file, so a later call does not
        // overwrite one that is still open.
        const QString path = folder.scratch() + QStringLiteral("/page%1.pdf").arg(++count);
        fixture.writeTo(path);
        documents.push_back(pdf::Document::open(path));
        // A fatal ASSERT_ returns without a value, so it cannot be used in a function that returns
        // a reference.
        EXPECT_NE(documents.back(), nullptr);
        return *documents.back();
    }

    // The page-text ranges a selection covers, as the texts at them.
    static QStringList rangeTexts(const Selection &selection, const pdf::Document &document)
    {
        // Offsets are applied to the text of page 0 whatever page a range names, so this suits
        // selections on the first page only.
        const QString page = document.pageText(0).value_or(QString());
        QStringList texts;
        for (const Selection::Range &range : selection.ranges())
            texts.append(page.mid(range.offset, range.length));
        return texts;
    }

    // Counts the line breaks before the first range, which gives the zero-based index used in
    // linesAt. Later ranges are not looked at.
    static qsizetype lineOf(const Selection &selection, const pdf::Document &document)
    {
        const QString page = document.pageText(0).value_or(QString());
        return page.left(selection.ranges().value(0).offset).count(u'\n');
    }

    TempDataFolder folder;
    int count = 0;
    // Declared after `folder`, so the documents are destroyed before the folder that holds their
    // files.
    std::vector<std::unique_ptr<pdf::Document>> documents;
};

} // namespace

TEST(PassageWordsTest, SignificantWordsAreTrimmedAndAtLeastThreeCharacters)
{
    struct Case {
        QString passage;
        QStringList words;
    };
    // Trimming takes punctuation from the ends of a word only, so "x-ray" keeps its hyphen while
    // "--" vanishes. Case, order and repeats are kept. Length is counted in characters as a reader
    // sees them: the two accented e's are four UTF-16 units but two characters and are dropped,
    // while the three mathematical letters are six units but three characters and stay.
    const std::vector<Case> cases = {
        {"...lazy fox dog...", {"lazy", "fox", "dog"}},
        {"a is of to", {}},
        {"", {}},
        {"  «Über»\n\tstraße,  (fox) fox", {"Über", "straße", "fox", "fox"}},
        {"e\u0301e\u0301 \U0001D465\U0001D466\U0001D467", {"\U0001D465\U0001D466\U0001D467"}}, // two accented e's are 2
        {"x-ray \"b2b\" --", {"x-ray", "b2b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(passage::significantWords(c.passage), c.words) << c.passage.toStdString();
}

TEST_F(PassageLocatorTest, ExactPassageIgnoresCaseAndDiacriticsAtUtf16Offsets)
{
    struct Case {
        const char *name;
        QString page, passage, selected;
        qsizetype offset;
    };
    // `selected` is spelled as on the page, not as in the passage. In the last case the first
    // character takes two UTF-16 units and the space one, so "equals" starts at 3 and not at 2.
    const std::vector<Case> cases = {
        {"letter case", "The Quick Brown Fox", "quick BROWN", "Quick Brown", 4},
        {"plain e for an accented e", "un caf\u00e9 noir", "cafe noir", "caf\u00e9 noir", 3},
        {"accent in the passage only", "a resume here", "r\u00e9sum\u00e9", "resume", 2},
        {"after a character outside the BMP", "\U0001D465 equals the sum", "equals the", "equals the", 3},
    };
    for (const Case &c : cases) {
        const pdf::Document &document = pageWith(c.page);
        const std::optional<Selection> selection = passage::locatePassage(c.passage, document, 0);
        ASSERT_TRUE(selection) << c.name;
        EXPECT_EQ(selection->string(), c.selected) << c.name;
        EXPECT_EQ(selection->ranges(), (QList<Selection::Range>{{0, c.offset, c.selected.size()}})) << c.name;
        // The exact search alone must succeed too, which shows that the match does not depend on
        // the search by words.
        EXPECT_TRUE(passage::findExactSelection(c.passage, document, 0)) << c.name;
    }
}

TEST_F(PassageLocatorTest, SnippetWithMarkersSelectsTheMostCompactClusterOfItsWords)
{
    const pdf::Document &document = pageWith(linesAt({
        {0, "lazy and then a long way further to the fox and then a dog"},
        {8, "a lazy fox, then dog"},
    }));
    const QString snippet = QStringLiteral("...lazy fox dog...");
    // The dots and the missing comma keep the snippet from matching as a whole, so the result
    // below comes from its words.
    EXPECT_FALSE(passage::findExactSelection(snippet, document, 0));
    const std::optional<Selection> selection = passage::locatePassage(snippet, document, 0);
    ASSERT_TRUE(selection);
    EXPECT_EQ(rangeTexts(*selection, document), (QStringList{"lazy", "fox", "dog"}));
    EXPECT_EQ(lineOf(*selection, document), 8);
    // Each word is a range of its own, and ranges are joined by line breaks even when they share a
    // line.
    EXPECT_EQ(selection->string(), "lazy\nfox\ndog");
}

TEST_F(PassageLocatorTest, ClustersFollowTheTwoHundredPointRule)
{
    {
        SCOPED_TRACE("two words 280 pt apart: the narrower anchor alone");
        // "alpha" occurs twice, and the lower-case one has the narrower box, so it becomes the
        // anchor. "omega" is 20 lines below it, 20 x 14 = 280 pt, and is left out. One word out of
        // two is still enough for a result.
        const pdf::Document &document = pageWith(linesAt({{0, "WIDE ALPHA"}, {5, "small alpha"}, {25, "omega"}}));
        const std::optional<Selection> selection = passage::locatePassage("alpha, omega", document, 0);
        ASSERT_TRUE(selection);
        EXPECT_EQ(rangeTexts(*selection, document), QStringList{"alpha"});
        EXPECT_EQ(lineOf(*selection, document), 5);
    }
    {
        SCOPED_TRACE("three words, one far: the anchor with the near word");
        // "gamma" is 25 x 14 = 350 pt away. Two words of three remain, which is enough, although
        // the missing one stands between them in the passage.
        const pdf::Document &document = pageWith(linesAt({{0, "alpha beta"}, {25, "gamma"}}));
        const std::optional<Selection> selection = passage::locatePassage("alpha gamma beta", document, 0);
        ASSERT_TRUE(selection);
        EXPECT_EQ(rangeTexts(*selection, document), (QStringList{"alpha", "beta"}));
    }
    {
        SCOPED_TRACE("three words, two far: nothing");
        // Neighbouring words are 16 x 14 = 224 pt apart, so no two fit together, and one word of
        // three is too few.
        const pdf::Document &document = pageWith(linesAt({{0, "alpha"}, {16, "beta"}, {32, "gamma"}}));
        EXPECT_FALSE(passage::locatePassage("alpha gamma beta", document, 0));
    }
    {
        SCOPED_TRACE("a word missing from the page is dropped");
        // Without "zeta" two words count, and one of two suffices even though "beta" is 280 pt
        // away. If "zeta" still counted, this would be one of three and find nothing, as in the
        // block above.
        const pdf::Document &document = pageWith(linesAt({{0, "alpha"}, {20, "beta"}}));
        const std::optional<Selection> selection = passage::locatePassage("zeta alpha beta", document, 0);
        ASSERT_TRUE(selection);
        EXPECT_EQ(rangeTexts(*selection, document), QStringList{"alpha"});
    }
}

TEST_F(PassageLocatorTest, PassagesWithoutSignificantWordsOrTextFindNothing)
{
    const pdf::Document &document = pageWith(QStringLiteral("to be or not to be"));
    // These words are on the page, but the dots prevent an exact match and none of them has three
    // characters to search by.
    EXPECT_FALSE(passage::locatePassage("...to be or...", document, 0));
    EXPECT_FALSE(passage::locatePassage("", document, 0));
    const pdf::Document &empty = pageWith(QString());
    EXPECT_FALSE(passage::locatePassage("nothing here", empty, 0));
    EXPECT_FALSE(passage::locatePassage("alpha", document, 3)); // no such page
}

TEST_F(PassageLocatorTest, SpreadIsWidthPlusHeightOfTheBoxAroundTheSelections)
{
    // The leading spaces move "omega" to the right, so the common box differs from that of "alpha"
    // in width as well as in height.
    const pdf::Document &document = pageWith(linesAt({{0, "alpha"}, {10, "       omega"}}));
    const QString page = *document.pageText(0);
    const Selection alpha = *document.selectionForRange(0, page.indexOf("alpha"), 5);
    const Selection omega = *document.selectionForRange(0, page.indexOf("omega"), 5);
    const QRectF a = alpha.boundsForPage(0), o = omega.boundsForPage(0);
    EXPECT_DOUBLE_EQ(passage::selectionSpread({alpha}, 0), a.width() + a.height());
    const QRectF both = a.united(o);
    // The selections are passed in reverse page order, as the spread must not depend on their
    // order.
    EXPECT_DOUBLE_EQ(passage::selectionSpread({omega, alpha}, 0), both.width() + both.height());
}
