/*
 * Checks how keyword rules turn a title, a text body and book subjects into category tags, and how
 * those tags are merged with the ones a paper already has. The first tests call static functions
 * of PDFIndexer on plain strings, mostly through a helper that sorts the result. The later ones
 * write a small PDF, fill in a Paper for it by hand and pass it to retagTags, so page reading and
 * the ISBN lookup take part as well. For these the base URL setting points at a loopback server,
 * and a test that expects an answer must set the route before it retags.
 */
#include "indexing/PDFIndexer.h"
#include "model/ApplicationSettings.h"
#include "support/LoopbackHttpServer.h"
#include "support/PdfFixture.h"
#include "support/TempDataFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <thread>

using namespace quarrylume;
using quarrylume::testing::FixturePage;
using quarrylume::testing::LoopbackHttpServer;
using quarrylume::testing::PdfFixture;
using quarrylume::testing::TempDataFolder;
using quarrylume::testing::wordsText;

namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Sorts what autoTags gives, so the expected lists are written alphabetically and say nothing
// about rule order; the retagging tests compare unsorted lists and do check it.
QStringList tagsOf(const QString &title, const QString &body = {}, const QStringList &subjects = {})
{
    return sorted(PDFIndexer::autoTags(title, body, subjects));
}

const QString LINEAR = QStringLiteral("Linear Algebra");

} // namespace

TEST(KeywordRuleTable, HasTheSixteenCategoriesInOrder)
{
    const QList<PDFIndexer::KeywordRule> &table = PDFIndexer::keywordRuleTable();
    // Ends the test on a wrong size, because the fixed indexes up to 15 below would run past the
    // end of a shorter table.
    ASSERT_EQ(table.size(), 16);
    EXPECT_EQ(table[0].tagName, QStringLiteral("Logic & Foundations"));
    EXPECT_EQ(table[11].tagName, QStringLiteral("Probability & Statistics"));
    EXPECT_EQ(table[13].tagName, QStringLiteral("AI & Machine Learning"));
    EXPECT_EQ(table[15].tagName, QStringLiteral("Large Language Models"));
    EXPECT_EQ(table[14].keywords,
              (QStringList{"transformer model", "attention mechanism", "self-attention", "bert", "gpt-4", "llama"}));
    EXPECT_EQ(table[15].keywords.last(), QStringLiteral("chain-of-thought"));
    EXPECT_EQ(PDFIndexer::keywordRuleNames().size(), 16);
}

TEST(KeywordRuleTable, EveryKeywordCompilesAndReadsBackPlain)
{
    const QList<PDFIndexer::KeywordRule> &table = PDFIndexer::keywordRuleTable();
    const QList<PDFIndexer::KeywordRule> &recovered = PDFIndexer::keywordRuleKeywords();
    // The loop reads both lists with the same row number, so unequal sizes have to stop the test
    // here.
    ASSERT_EQ(recovered.size(), table.size());
    for (qsizetype row = 0; row < table.size(); ++row) {
        EXPECT_EQ(recovered[row].tagName, table[row].tagName);
        EXPECT_EQ(recovered[row].keywords, table[row].keywords) << table[row].tagName.toStdString();
    }
}

TEST(AutoTags, OneTitleMatchSuffices)
{
    EXPECT_EQ(tagsOf(QStringLiteral("Deep Learning for PDE")),
              (QStringList{"AI & Machine Learning", "Differential Equations"}));
    // One title can satisfy several rows: "gpt-4" stands in row 14 and "chain-of-thought" in row
    // 15, and a single hit in each is enough.
    EXPECT_EQ(tagsOf(QStringLiteral("GPT-4 and Chain-of-Thought prompting")),
              (QStringList{"Large Language Models", "Transformer Models"}));
    EXPECT_EQ(tagsOf(QStringLiteral("SYMPLECTIC MANIFOLDS")), QStringList{QStringLiteral("Geometry")});
    EXPECT_EQ(tagsOf(QStringLiteral("Nothing to see here")), QStringList{});
}

TEST(AutoTags, KeywordsMatchWholeWordsOnly)
{
    // The plural s continues the word, so "Lie groups" does not contain the keyword; the next
    // title has a space in that place and matches.
    EXPECT_EQ(tagsOf(QStringLiteral("Lie groups and their algebras")), QStringList{});
    EXPECT_EQ(tagsOf(QStringLiteral("Lie group actions")), QStringList{QStringLiteral("Group Theory")});
    EXPECT_EQ(tagsOf(QStringLiteral("Episodes of a modern code")), QStringList{}); // "ode" inside words
    // Digits and underscores continue a word too, so "gpt-4" is not found in "gpt-40".
    EXPECT_EQ(tagsOf(QStringLiteral("gpt-40 and llm_s")), QStringList{});
    EXPECT_EQ(tagsOf(QStringLiteral("An ODE, solved")), QStringList{QStringLiteral("Differential Equations")});
}

TEST(AutoTags, BodyNeedsTwoDifferentKeywordsOfARow)
{
    // Ten hits of one keyword still count as one different keyword, below the two that a body
    // needs.
    const QString tenEigenvalues = QStringLiteral("eigenvalue ").repeated(10);
    EXPECT_EQ(tagsOf(QString(), tenEigenvalues), QStringList{});
    EXPECT_EQ(tagsOf(QString(), QStringLiteral("An eigenvalue here.\nA Vector Space there.")), QStringList{LINEAR});
    // Keywords of two different rows do not add up.
    EXPECT_EQ(tagsOf(QString(), QStringLiteral("eigenvalue and homotopy")), QStringList{});
}

TEST(AutoTags, BodyRuleSeesOnlyTheFirst8000Characters)
{
    // "eigenvalue " (11) + filler + "vector space" (12): the second keyword ends
    // at character 8000 exactly with 7977 filler characters, and is cut with one more.
    const auto body = [](qsizetype filler) {
        // The space before "vector space" is one of the filler characters, hence filler - 1: with
        // 7977 the body has 11 + 7976 + 13 = 8000 characters.
        return QStringLiteral("eigenvalue ") + QStringLiteral("x").repeated(filler - 1) + QStringLiteral(" vector space");
    };
    EXPECT_EQ(tagsOf(QString(), body(7977)), QStringList{LINEAR});
    EXPECT_EQ(tagsOf(QString(), body(7978)), QStringList{});
    EXPECT_EQ(tagsOf(QString(), body(20000)), QStringList{});

    // Characters as the user perceives them: an accented letter written with a
    // combining mark is one character of the 8000, though two UTF-16 units.
    const QString accented = QStringLiteral("e\u0301").repeated(7976) + QLatin1Char(' ');
    // 7976 accented letters and a space make 7977 characters, and the 23 of "eigenvalue vector
    // space" bring them to 8000. Counted in UTF-16 units the body would be 15976 long, with both
    // keywords far behind the limit.
    EXPECT_EQ(tagsOf(QString(), accented + QStringLiteral("eigenvalue vector space")), QStringList{LINEAR});
    // One more letter in front makes 8001, which cuts the last letter of "space" and leaves a
    // single keyword.
    EXPECT_EQ(tagsOf(QString(), QLatin1Char('e') + accented + QStringLiteral("eigenvalue vector space")),
              QStringList{});
}

TEST(AutoTags, SubjectsMatchKeywordsAsSubstrings)
{
    EXPECT_EQ(tagsOf(QString(), QString(), {QStringLiteral("Algebraic topology")}),
              QStringList{QStringLiteral("Topology")});
    // The match is "ode" inside "Modern". In a title the same letters give nothing, because there
    // a keyword must be a whole word.
    EXPECT_EQ(tagsOf(QString(), QString(), {QStringLiteral("Modern physics")}),
              QStringList{QStringLiteral("Differential Equations")});
    EXPECT_EQ(tagsOf(QString(), QString(), {QStringLiteral("History"), QStringLiteral("MACHINE LEARNING")}),
              QStringList{QStringLiteral("AI & Machine Learning")});
}

TEST(AutoTags, SubjectNamingACategoryGivesItOnce)
{
    // Title, body and both spellings of the subject each lead to the same category, yet the list
    // must hold it once.
    EXPECT_EQ(PDFIndexer::autoTags(QStringLiteral("Topology"), QStringLiteral("topology homotopy"),
                                   {QStringLiteral("TOPOLOGY"), QStringLiteral("topology")}),
              QStringList{QStringLiteral("Topology")});
    // The name alone, though no keyword of the row is in it.
    EXPECT_EQ(tagsOf(QString(), QString(), {QStringLiteral("analysis")}), QStringList{QStringLiteral("Analysis")});
    EXPECT_EQ(tagsOf(QString(), QString(), {QStringLiteral("Computer science")}),
              QStringList{QStringLiteral("Computer Science")});
    EXPECT_EQ(tagsOf(QString(), QString(), {QStringLiteral("Logic & foundations")}),
              QStringList{QStringLiteral("Logic & Foundations")});
    // A category name has to be the whole subject, apart from case; here it is just the beginning,
    // and no keyword is contained either.
    EXPECT_EQ(tagsOf(QString(), QString(), {QStringLiteral("Analysis of data")}), QStringList{});
}

TEST(AutoTags, RulesCombine)
{
    // Each source adds one category: the title Algebraic Geometry, the two body keywords
    // Probability & Statistics, the subject Computer Science.
    EXPECT_EQ(tagsOf(QStringLiteral("Sheaf theory"), QStringLiteral("markov chain and bayesian inference"),
                     {QStringLiteral("Cryptography")}),
              (QStringList{"Algebraic Geometry", "Computer Science", "Probability & Statistics"}));
}

TEST(AutoTags, SafeFromManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element of a vector that does
    // not move, and the results need no lock.
    std::vector<QStringList> results(8);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = tagsOf(QStringLiteral("Deep Learning for PDE")); });
    for (std::thread &thread : threads)
        thread.join();
    // Read after every thread is joined, which makes their writes visible here.
    for (const QStringList &tags : results)
        EXPECT_EQ(tags, (QStringList{"AI & Machine Learning", "Differential Equations"}));
}

namespace {

class Retagging : public ::testing::Test {
protected:
    void SetUp() override
    {
        applicationSettings()->setValue(QStringLiteral("BookMetadataBaseURL"), server.baseUrl());
    }
    // The settings object is not part of the fixture but the server is, so a value left behind
    // would send later lookups to a server that is gone.
    void TearDown() override { applicationSettings()->remove(QStringLiteral("BookMetadataBaseURL")); }

    // A stored paper whose file has these pages.
    Paper paperWithPages(const QList<QString> &pageTexts, const QStringList &tags,
                         const QString &title = QStringLiteral("Collected notes"))
    {
        PdfFixture fixture;
        for (const QString &text : pageTexts)
            fixture.pages.append(FixturePage{text});
        // The counter gives a second paper in the same test its own file instead of overwriting
        // the first.
        const QString path = folder.scratch() + QStringLiteral("/paper%1.pdf").arg(++files);
        fixture.writeTo(path);
        Paper paper;
        // A fixed id is enough: these tests open no database and compare nothing but tags.
        paper.id = QStringLiteral("0123456789abcdef0123456789abcdef");
        paper.title = title;
        paper.filepath = path;
        paper.tags = tags;
        return paper;
    }

    QStringList retag(const Paper &paper) { return PDFIndexer::retagTags(paper); }

    TempDataFolder folder;
    LoopbackHttpServer server;
    int files = 0;
};

// Matches no keyword, and neither does the default title, so a category in the result must come
// from something else.
const QString NOTHING = QStringLiteral("Nothing of interest on this page.");

} // namespace

TEST_F(Retagging, KeepsSystemTagsDropsOldCategoriesAndMarksUntagged)
{
    const Paper paper = paperWithPages({NOTHING}, {QStringLiteral("_currently_reading"), QStringLiteral("Combinatorics")});
    // "Combinatorics" is a category that the text no longer supports, so it goes. The tag with the
    // underscore stays but does not count as tagging the paper, hence the added "Untagged".
    EXPECT_EQ(retag(paper), (QStringList{"_currently_reading", "Untagged"}));
}

TEST_F(Retagging, UserTagKeepsThePaperTagged)
{
    const Paper paper = paperWithPages({NOTHING}, {QStringLiteral("Untagged"), QStringLiteral("Favourites")});
    // "Favourites" is no category and survives, and with a real tag left the old "Untagged" is
    // dropped.
    EXPECT_EQ(retag(paper), QStringList{QStringLiteral("Favourites")});
}

TEST_F(Retagging, CategoriesFollowUserTagsInTableOrder)
{
    const Paper paper = paperWithPages({QStringLiteral("An eigenvalue problem\non a vector space.")},
                                       {QStringLiteral("Favourites"), QStringLiteral("Topology"),
                                        QStringLiteral("_currently_reading")},
                                       QStringLiteral("Lie group actions"));
    // Kept tags come first in their old order. Linear Algebra precedes Group Theory although it
    // comes from the body and the other from the title, so the source of a match does not decide
    // the order.
    EXPECT_EQ(retag(paper), (QStringList{"Favourites", "_currently_reading", "Linear Algebra", "Group Theory"}));
}

TEST_F(Retagging, ReadsOnlyTheFirstFivePages)
{
    const QString eigen = QStringLiteral("eigenvalue");
    const QString space = QStringLiteral("vector space");
    // The second keyword is on page five, the last one read, and the blank page two does not end
    // the reading.
    EXPECT_EQ(retag(paperWithPages({eigen, QString(), NOTHING, NOTHING, space}, {})),
              QStringList{QStringLiteral("Linear Algebra")});
    // With six pages the second keyword falls outside, and one keyword alone is not enough for the
    // body rule.
    EXPECT_EQ(retag(paperWithPages({eigen, NOTHING, NOTHING, NOTHING, NOTHING, space}, {})),
              QStringList{QStringLiteral("Untagged")});
}

TEST_F(Retagging, FileThatCannotBeOpenedKeepsItsTags)
{
    const QStringList tags{QStringLiteral("Combinatorics"), QStringLiteral("Untagged")};
    Paper gone = paperWithPages({NOTHING}, tags);
    QFile::remove(gone.filepath);
    // Even an old category and "Untagged" stay as they were: without text there is nothing to
    // judge them by.
    EXPECT_EQ(retag(gone), tags);

    Paper notPdf = gone;
    notPdf.filepath = folder.scratch() + QStringLiteral("/not.pdf");
    QFile file(notPdf.filepath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text, not a PDF");
    file.close();
    EXPECT_EQ(retag(notPdf), tags);
}

TEST_F(Retagging, BookSubjectsOfAnIsbnNearTheStartCount)
{
    server.setRoute(QStringLiteral("/api/books"),
                    LoopbackHttpServer::Response::json(R"({"ISBN:0306406152": {"subjects": [{"name": "Algebraic topology"}]}})"));
    const Paper paper = paperWithPages({QStringLiteral("A book.\nISBN 0-306-40615-2")}, {});
    EXPECT_EQ(retag(paper), QStringList{QStringLiteral("Topology")});
    // The hyphens are gone from the requested number, and the exact list also proves that a single
    // request was sent.
    EXPECT_EQ(server.requests(),
              QStringList{QStringLiteral("/api/books?bibkeys=ISBN:0306406152&format=json&jscmd=data")});
}

TEST_F(Retagging, IsbnBeyondTheFirst3000CharactersIsNotLookedUp)
{
    server.setRoute(QStringLiteral("/api/books"),
                    LoopbackHttpServer::Response::json(R"({"ISBN:0306406152": {"subjects": [{"name": "Topology"}]}})"));
    // Over 3000 characters of filler on the first page, the ISBN on the second.
    const Paper paper = paperWithPages({wordsText(600, QStringLiteral("word")), QStringLiteral("ISBN 0-306-40615-2")}, {});
    EXPECT_EQ(retag(paper), QStringList{QStringLiteral("Untagged")});
    // The second page is among the five that are read, so it is the character limit that prevents
    // the request. Checking the tags alone could not tell a skipped lookup from an unanswered one.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(Retagging, FailedLookupStillTagsFromTheText)
{
    server.setRoute(QStringLiteral("/api/books"), LoopbackHttpServer::Response::page(500, "text/html", "<html>busy</html>"));
    const Paper paper = paperWithPages({QStringLiteral("ISBN 0-306-40615-2\nmarkov chain and bayesian methods")}, {});
    ::testing::internal::CaptureStdout();
    // The failure message goes to standard output, so the capture has to surround this call and
    // end before the checks.
    const QStringList tags = retag(paper);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(tags, QStringList{QStringLiteral("Probability & Statistics")});
    EXPECT_NE(output.find("PDFIndexer: Open Library lookup failed: "), std::string::npos);
}
