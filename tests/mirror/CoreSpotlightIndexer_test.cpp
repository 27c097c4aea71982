/*
 * Drives the indexer against an index that records what it is given, then compares the recorded
 * calls with the papers that went in. A paper indexed alone yields an item with a description and,
 * for a valid year, a creation date; papers indexed as a batch travel in one call and carry
 * neither. Removal passes on identifiers instead of items. The failure tests set an error on the
 * recorder before calling the indexer and capture standard output, since that is where the indexer
 * reports.
 */
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"

#include <gtest/gtest.h>

#include <QDate>

#include <set>
#include <thread>
#include <vector>

using namespace quarrylume;

namespace {

// Title and path are derived from the id: "a1" gives "Title of a1" and "/papers/a1.pdf". The year
// is absent unless passed, so a test for an unknown year simply leaves it out.
Paper makePaper(const QString &id, const QString &authors, std::optional<qint64> year = std::nullopt)
{
    Paper paper;
    paper.id = id;
    paper.title = QStringLiteral("Title of ") + id;
    paper.authors = authors;
    paper.year = year;
    paper.pageCount = 3;
    paper.filepath = QStringLiteral("/papers/") + id + QStringLiteral(".pdf");
    // The tag with the leading underscore is there so that keyword comparisons would notice such
    // tags being filtered out.
    paper.tags = {QStringLiteral("Physics"), QStringLiteral("_reading")};
    return paper;
}

// GoogleTest builds a new fixture per test, so recorded calls and a failure that was set do not
// carry over. The recorder has to stay declared before the indexer, because members are built in
// declaration order and the indexer is constructed from it.
class CoreSpotlightIndexerTest : public ::testing::Test {
protected:
    RecordingSearchIndex index;
    CoreSpotlightIndexer indexer{index};

    // Clearing first makes the counts concern this paper alone, which lets one test call this many
    // times. The checks are EXPECT because the fatal ASSERT forms work just in functions returning
    // void.
    SearchIndexItem indexOne(const Paper &paper)
    {
        index.clear();
        indexer.indexPaper(paper);
        const auto calls = index.calls();
        EXPECT_EQ(calls.size(), 1);
        EXPECT_EQ(calls.value(0).items.size(), 1);
        // value(0) gives a default item when the list is empty, so a failed count above ends in
        // failed comparisons and not in an out-of-range access.
        return calls.value(0).items.value(0);
    }
};

TEST_F(CoreSpotlightIndexerTest, SingleItemCarriesEveryProperty)
{
    const Paper paper = makePaper(QStringLiteral("a1"), QStringLiteral("Ada Lovelace, Charles Babbage"), 1843);
    const SearchIndexItem item = indexOne(paper);

    EXPECT_EQ(item.uniqueIdentifier, QStringLiteral("a1"));
    EXPECT_EQ(item.domainIdentifier, QStringLiteral("org.quarrylume.papers"));
    EXPECT_EQ(item.contentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(item.title, paper.title);
    EXPECT_EQ(item.authorNames, (QStringList{QStringLiteral("Ada Lovelace"), QStringLiteral("Charles Babbage")}));
    EXPECT_EQ(item.keywords, paper.tags); // tags beginning with "_" included
    EXPECT_EQ(item.contentDescription, QStringLiteral("Research paper by Ada Lovelace, Charles Babbage"));
    // Fatal, because the next lines dereference the optional.
    ASSERT_TRUE(item.contentCreationDate.has_value());
    // Midnight is meant in local time. Comparing two QDateTime values compares instants, so
    // midnight UTC would fail here wherever local time differs from UTC.
    EXPECT_EQ(*item.contentCreationDate, QDate(1843, 1, 1).startOfDay());
    // Not covered by the previous line: east of Greenwich the same instant held in UTC would still
    // compare equal, yet its date would read 31 December 1842.
    EXPECT_EQ(item.contentCreationDate->date().year(), 1843);
}

// N commas give N+1 names, and empty ones are kept: ",," yields three empty names, and no authors
// at all yields a list with one empty name. Trimming reaches Unicode spaces such as U+00A0 and
// U+2003 but leaves line breaks alone.
TEST_F(CoreSpotlightIndexerTest, AuthorNamesSplitAtCommasAndTrimSpacesAndTabs)
{
    const struct {
        QString authors;
        QStringList names;
    } cases[] = {
        {QStringLiteral("Ada Lovelace, Charles Babbage"), {QStringLiteral("Ada Lovelace"), QStringLiteral("Charles Babbage")}},
        {QString(), {QString()}},
        {QStringLiteral("Curie, Noether,"), {QStringLiteral("Curie"), QStringLiteral("Noether"), QString()}},
        {QStringLiteral("\tCurie\u00A0,\u2003Noether  "), {QStringLiteral("Curie"), QStringLiteral("Noether")}},
        {QStringLiteral(",,"), {QString(), QString(), QString()}},
        {QStringLiteral("Curie\n"), {QStringLiteral("Curie\n")}}, // line breaks stay
    };
    for (const auto &c : cases) {
        const SearchIndexItem item = indexOne(makePaper(QStringLiteral("p"), c.authors));
        EXPECT_EQ(item.authorNames, c.names) << c.authors.toStdString();
        // The description uses the author text exactly as stored, with its tabs, odd spaces and
        // trailing commas; trimming applies to the name list alone.
        EXPECT_EQ(item.contentDescription, QStringLiteral("Research paper by ") + c.authors);
    }
}

// Year 0 is invalid in QDate, whose years go from -1 straight to 1.
TEST_F(CoreSpotlightIndexerTest, CreationDateOnlyForAKnownYear)
{
    EXPECT_FALSE(indexOne(makePaper(QStringLiteral("p"), QStringLiteral("A"))).contentCreationDate.has_value());
    EXPECT_EQ(indexOne(makePaper(QStringLiteral("p"), QStringLiteral("A"), 2024)).contentCreationDate,
              QDate(2024, 1, 1).startOfDay());
    // Years the calendar has no date for give no creation date, but still an item.
    EXPECT_FALSE(indexOne(makePaper(QStringLiteral("p"), QStringLiteral("A"), 0)).contentCreationDate.has_value());
    // 2^40 does not fit the int that QDate takes, so the 64-bit year must not simply be passed
    // through.
    EXPECT_FALSE(indexOne(makePaper(QStringLiteral("p"), QStringLiteral("A"), qint64(1) << 40)).contentCreationDate.has_value());
}

TEST_F(CoreSpotlightIndexerTest, BatchIndexingIsOneCallWithBasicItemsInOrder)
{
    // The ids run "b" then "a", so a batch that got sorted on the way would fail. Both papers have
    // a year, which means a missing creation date below comes from the batch path and not from the
    // input.
    const QList<Paper> papers = {makePaper(QStringLiteral("b"), QStringLiteral("X, Y"), 1999),
                                 makePaper(QStringLiteral("a"), QString(), 2001)};
    indexer.indexPapers(papers);

    const auto calls = index.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, RecordingSearchIndex::Call::Kind::Index);
    ASSERT_EQ(calls[0].items.size(), 2);
    EXPECT_EQ(calls[0].items[0].uniqueIdentifier, QStringLiteral("b"));
    EXPECT_EQ(calls[0].items[0].authorNames, (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
    EXPECT_EQ(calls[0].items[1].uniqueIdentifier, QStringLiteral("a"));
    EXPECT_EQ(calls[0].items[1].authorNames, QStringList{QString()});
    for (const SearchIndexItem &item : calls[0].items) {
        EXPECT_EQ(item.domainIdentifier, CoreSpotlightIndexer::domainIdentifier());
        EXPECT_EQ(item.contentType, QStringLiteral("application/pdf"));
        // Comparing with the first paper's tags works for both items because makePaper gives its
        // papers the same tags.
        EXPECT_EQ(item.keywords, papers[0].tags);
        EXPECT_FALSE(item.contentDescription.has_value());
        EXPECT_FALSE(item.contentCreationDate.has_value());
    }
}

// An empty list is not short-circuited: the index still receives one Index call, with no items in
// it.
TEST_F(CoreSpotlightIndexerTest, EmptyBatchStillMakesOneCall)
{
    indexer.indexPapers({});
    const auto calls = index.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, RecordingSearchIndex::Call::Kind::Index);
    EXPECT_TRUE(calls[0].items.isEmpty());
}

// Nothing was indexed beforehand, so the request is passed on without a check that the paper is
// known. It arrives as a list of one.
TEST_F(CoreSpotlightIndexerTest, RemovingDeletesTheOneIdentifier)
{
    indexer.removePaper(QStringLiteral("gone"));
    const auto calls = index.calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].kind, RecordingSearchIndex::Call::Kind::Delete);
    EXPECT_EQ(calls[0].identifiers, QStringList{QStringLiteral("gone")});
}

// No failure is set here, so the three kinds of call complete without error and must leave
// standard output empty.
TEST_F(CoreSpotlightIndexerTest, SuccessWritesNothing)
{
    ::testing::internal::CaptureStdout();
    indexer.indexPaper(makePaper(QStringLiteral("p"), QStringLiteral("A")));
    indexer.indexPapers({});
    indexer.removePaper(QStringLiteral("p"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The failure stays set across the three calls. Only the error's description reaches the output,
// not its domain or its code 7, and the batch line names no paper because it stands for the whole
// call.
TEST_F(CoreSpotlightIndexerTest, FailuresWriteOneLineEach)
{
    index.setFailure(Error(QStringLiteral("Index"), 7, QStringLiteral("The index is unavailable.")));
    ::testing::internal::CaptureStdout();
    indexer.indexPaper(makePaper(QStringLiteral("p1"), QStringLiteral("A")));
    indexer.indexPapers({makePaper(QStringLiteral("p2"), QStringLiteral("B"))});
    indexer.removePaper(QStringLiteral("p3"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "CoreSpotlightIndexer: Error indexing paper p1: The index is unavailable.\n"
              "CoreSpotlightIndexer: Error performing batch index: The index is unavailable.\n"
              "CoreSpotlightIndexer: Error removing item p3: The index is unavailable.\n");
}

// Eight threads with 50 removals each make 400 lines. Text from two threads running into each
// other would change that count or give a line a wrong start or end.
TEST_F(CoreSpotlightIndexerTest, LinesFromManyThreadsStayWhole)
{
    index.setFailure(Error(QStringLiteral("Index"), 7, QStringLiteral("Failed with a longer description to widen the window.")));
    ::testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value, since the loop changes the variable while
        // earlier threads are still using it.
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i)
                indexer.removePaper(QStringLiteral("t%1").arg(t));
        });
    }
    // The threads must have ended before the capture is read, or late lines would be missing from
    // it.
    for (std::thread &thread : threads)
        thread.join();
    // SkipEmptyParts drops the empty piece after the final line break, which would otherwise make
    // 401.
    const QStringList lines = QString::fromStdString(::testing::internal::GetCapturedStdout()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 400);
    for (const QString &line : lines) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("CoreSpotlightIndexer: Error removing item t"))
                    && line.endsWith(QStringLiteral(": Failed with a longer description to widen the window.")))
            << line.toStdString();
    }
    // The recorder is called from the same eight threads, so it too must lose no call.
    EXPECT_EQ(index.calls().size(), 400);
}

} // namespace
