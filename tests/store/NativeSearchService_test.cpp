/*
 * Checks NativeSearchService against a real database in a temporary folder: ranking, snippets,
 * limits, the SQL it runs, stops and failures. Papers rows and full-text chunks are written
 * separately, so a chunk can exist without its paper. Expected scores come from a direct bm25
 * query over the same data instead of fixed numbers. A statement observer records SQL where a test
 * is about the statements, and captured stdout shows what a search logs. The last test builds its
 * own objects over a folder in which the database cannot open.
 */
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"

#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

using namespace quarrylume;

namespace {

// Three distinct ids of 32 characters. FILLER gets chunks but no papers row, so its chunks count
// for the ranking without adding a paper.
const QString PAPER_A = u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"_qs;
const QString PAPER_B = u"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"_qs;
const QString FILLER = u"ffffffffffffffffffffffffffffffff"_qs;

// Filler text without any searched word, so that searched words stay rare
// enough for bm25 to rank by how well a chunk matches.
QString fillerText(int n)
{
    return u"filler chunk number %1 about nothing in particular"_qs.arg(n);
}

// Members are built in the order declared and destroyed in reverse, so folder outlives db, and db
// outlives the library and the service built on it. Keep that order when adding members.
class NativeSearchServiceTest : public ::testing::Test {
protected:
    // Both paths derive from the id, which lets a test predict them: PAPER_B gives
    // /papers/bbb...b.pdf. The chunk_count stays 0 whatever insertChunks adds later, and the
    // searches here find the chunks all the same.
    void insertPaper(const QString &id, const QString &title)
    {
        db.execute(u"INSERT INTO papers (id, title, authors, year, filepath, cover_path, date_indexed, page_count,"
                   " chunk_count, content_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_qs,
                   {id, title, u"A. Author"_qs, qint64(2020), u"/papers/"_qs + id + u".pdf"_qs,
                    u"/covers/"_qs + id + u".jpg"_qs, u"2024-01-01T00:00:00Z"_qs, qint64(10), qint64(0), SqlValue()});
    }

    // Works without a papers row for the id; the filler and the test on deleted papers depend on
    // that.
    void insertChunks(const QString &paperId, const std::vector<FTSRow> &rows) { db.insertFTSRows(paperId, rows); }

    void insertFiller(int count)
    {
        // FTS5's bm25 gives a word hardly any weight once about half of the rows hold it. With 20
        // filler rows and 3 matching chunks, the weight is ln(20.5 / 3.5), about 1.77, so the
        // ranks differ clearly.
        std::vector<FTSRow> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back({fillerText(i), 1});
        insertChunks(FILLER, rows);
    }

    // The score of each matching chunk as the database ranks it, best first.
    std::vector<double> chunkScores(const QString &expression)
    {
        // FTS5 gives better matches a more negative rank, so ascending order puts the best first.
        // The score turns that round: a rank of -2 becomes 1 + 0.02 = 1.02. The formula has to
        // agree with the service's, as the tests compare the two results.
        std::vector<double> scores;
        for (const SqlRow &row : db.query(u"SELECT bm25(fts_papers) AS rank FROM fts_papers WHERE fts_papers MATCH ?"
                                          " ORDER BY rank"_qs,
                                          {expression}))
            scores.push_back(1 - *rowDouble(row, u"rank"_qs) / 100);
        return scores;
    }

    quarrylume::testing::TempDataFolder folder;
    DatabaseManager db{folder.path()};
    RecordingSearchIndex spotlightBackend;
    CoreSpotlightIndexer spotlight{spotlightBackend};
    NativeLibraryService library{db, spotlight};
    NativeSearchService service{db, library};
};

} // namespace

TEST_F(NativeSearchServiceTest, SearchGivesOneResultPerPaperBestFirst)
{
    insertFiller(20);
    insertPaper(PAPER_A, u"Attention Everywhere"_qs);
    insertPaper(PAPER_B, u"Transformers"_qs);
    // The second chunk has 15 words, more than the 10 tokens a snippet may hold, so its snippet
    // ends after "many".
    insertChunks(PAPER_A, {{u"attention is all you need"_qs, 1}, {u"a long chunk that mentions attention only once "
                                                                   "among many other words of little interest"_qs,
                                                                   4}});
    // Three hits in a chunk of three words outrank both chunks of PAPER_A, which puts the paper
    // inserted last in first place.
    insertChunks(PAPER_B, {{u"attention attention attention"_qs, 2}});

    // The text is just the beginning of a word; it is searched as attent*, which matches
    // "attention".
    const QList<SearchResult> results = service.search(u"attent"_qs);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].paperId, PAPER_B);
    EXPECT_EQ(results[0].title, u"Transformers"_qs);
    EXPECT_EQ(results[0].filepath, u"/papers/"_qs + PAPER_B + u".pdf"_qs);
    EXPECT_EQ(results[0].coverPath, u"/covers/"_qs + PAPER_B + u".jpg"_qs);
    // The mark before a hit, the mark after it and the sign for cut text are all "...", so
    // neighbouring hits show two groups of dots between them.
    EXPECT_EQ(results[0].passages, QList<Passage>({{u"...attention... ...attention... ...attention..."_qs, 2}}));

    const SearchResult &a = results[1];
    EXPECT_EQ(a.paperId, PAPER_A);
    ASSERT_EQ(a.passages.size(), 2);
    EXPECT_EQ(a.passages[0], (Passage{u"...attention... is all you need"_qs, 1}));
    // At most 10 tokens, the cut end marked.
    EXPECT_EQ(a.passages[1], (Passage{u"a long chunk that mentions ...attention... only once among many..."_qs, 4}));

    // Three chunks match but two papers come back. scores[0] belongs to PAPER_B, scores[1] to the
    // better chunk of PAPER_A, and scores[2] to its other chunk, which does not affect the paper's
    // score.
    const std::vector<double> scores = chunkScores(u"attent*"_qs);
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_DOUBLE_EQ(results[0].score, scores[0]);
    EXPECT_DOUBLE_EQ(a.score, scores[1]);
    EXPECT_GT(results[0].score, 1); // bm25 is negative for a match
}

TEST_F(NativeSearchServiceTest, SamePageAndSnippetGiveOnePassageAndTheHigherScoreWins)
{
    insertFiller(20);
    insertPaper(PAPER_A, u"Graphs"_qs);
    // Four chunks give three passages: the first two agree in both page and snippet and become
    // one, while a difference in either keeps a passage apart.
    insertChunks(PAPER_A, {
                              {u"graph neural networks"_qs, 3},
                              {u"graph neural networks"_qs, 3}, // same page, same snippet
                              {u"graph neural networks"_qs, 5}, // same snippet, other page
                              {u"graph graph graph"_qs, 3}, // same page, other snippet, best match
                          });

    const QList<SearchResult> results = service.search(u"graph"_qs);
    ASSERT_EQ(results.size(), 1);
    QList<Passage> passages = results[0].passages;
    // Sorting by page and then text leaves the order of the passages out of this check. On page 3
    // the repeated "graph" comes first, because a dot sorts before the "n" of "neural".
    std::sort(passages.begin(), passages.end(),
              [](const Passage &x, const Passage &y) { return std::pair(x.page, x.text) < std::pair(y.page, y.text); });
    EXPECT_EQ(passages, QList<Passage>({{u"...graph... ...graph... ...graph..."_qs, 3},
                                        {u"...graph... neural networks"_qs, 3},
                                        {u"...graph... neural networks"_qs, 5}}));

    const std::vector<double> scores = chunkScores(u"graph*"_qs);
    ASSERT_EQ(scores.size(), 4u);
    // Makes sure the best and the worst rank differ; with equal ranks the next check would pass
    // whichever chunk gave the paper its score.
    EXPECT_GT(scores.front(), scores.back());
    EXPECT_DOUBLE_EQ(results[0].score, scores.front());
}

TEST_F(NativeSearchServiceTest, OnlyTheFiftyBestChunksCount)
{
    // 61 chunks will hold "needle", so it takes more filler than elsewhere to keep the word in
    // well under half of the rows.
    insertFiller(200);
    insertPaper(PAPER_A, u"Strong"_qs);
    insertPaper(PAPER_B, u"Weak"_qs);
    std::vector<FTSRow> strong;
    // Each chunk has its own page, since equal snippets on one page would merge and the number of
    // passages would no longer show the number of chunks.
    for (int page = 1; page <= 60; ++page)
        strong.push_back({u"needle needle"_qs, page});
    insertChunks(PAPER_A, strong);
    // One hit in a long chunk ranks below all 60 short ones with two hits, which puts this chunk
    // in place 61, beyond the limit of 50.
    insertChunks(PAPER_B, {{u"needle in a haystack of very many other words that push its rank down a lot"_qs, 1}});

    const QList<SearchResult> results = service.search(u"needle"_qs);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].paperId, PAPER_A);
    // The 60 strong chunks tie in rank, so which 50 are kept is left open and just their number is
    // checked.
    EXPECT_EQ(results[0].passages.size(), 50);
    // The weak paper is found on its own, so it is the limit that left it out.
    EXPECT_EQ(service.search(u"haystack"_qs).size(), 1);
}

TEST_F(NativeSearchServiceTest, ChunksOfADeletedPaperAreSkipped)
{
    insertPaper(PAPER_A, u"Kept"_qs);
    insertChunks(PAPER_A, {{u"orphan detection"_qs, 1}});
    insertChunks(PAPER_B, {{u"orphan orphan orphan"_qs, 1}}); // no papers row
    // insertFTSRows takes the id as a string, so the row goes in with a text id first and the
    // UPDATE then makes it the integer 7. A chunk whose id is not text has to be skipped without
    // spoiling the other results.
    insertChunks(u"not text"_qs, {{u"orphan"_qs, 1}});
    db.execute(u"UPDATE fts_papers SET paper_id = 7 WHERE paper_id = 'not text'"_qs);

    const QList<SearchResult> results = service.search(u"orphan"_qs);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].paperId, PAPER_A);
}

TEST_F(NativeSearchServiceTest, NothingToSearchOrRejectedExpressionGivesNoResults)
{
    insertPaper(PAPER_A, u"Attention"_qs);
    // The chunk contains the word "and", which gives the search for (AND) below something to find
    // as a plain word.
    insertChunks(PAPER_A, {{u"attention and more"_qs, 1}});

    ::testing::internal::CaptureStdout();
    // Such input must also stay silent: the capture spans the whole loop and has to come back
    // empty, whereas a database that is not open makes each search write a line.
    for (const QString &text : {u""_qs, u"AND OR"_qs, u"\"\" NEAR()"_qs, u"NOT attention"_qs}) {
        EXPECT_TRUE(service.search(text).isEmpty()) << text.toStdString();
        EXPECT_TRUE(service.searchInPaper(PAPER_A, text).isEmpty()) << text.toStdString();
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    // Keyword-shaped words are still searched as words.
    EXPECT_EQ(service.search(u"(AND)"_qs).size(), 1);
    EXPECT_EQ(service.searchInPaper(PAPER_A, u"NEAR(attention AND)"_qs).size(), 1);
}

TEST_F(NativeSearchServiceTest, SearchInPaperGivesPassagesInPageOrder)
{
    insertPaper(PAPER_A, u"Mine"_qs);
    insertPaper(PAPER_B, u"Other"_qs);
    std::vector<FTSRow> rows;
    // Pages go in from 120 down to 1, so page order in the result cannot come from the order of
    // insertion.
    for (int page = 120; page >= 1; --page)
        rows.push_back({u"kernel methods page %1"_qs.arg(page), page});
    // A second chunk on page 7 brings the matches to 121, of which 100 come back, and shows that
    // two different passages on one page both stay.
    rows.push_back({u"another kernel on page seven"_qs, 7});
    insertChunks(PAPER_A, rows);
    insertChunks(PAPER_B, {{u"kernel"_qs, 1}});

    const QList<Passage> passages = service.searchInPaper(PAPER_A, u"kern"_qs);
    ASSERT_EQ(passages.size(), 100);
    EXPECT_TRUE(std::is_sorted(passages.begin(), passages.end(),
                               [](const Passage &x, const Passage &y) { return x.page < y.page; }));
    EXPECT_EQ(passages[0], (Passage{u"...kernel... methods page 1"_qs, 1}));
    const auto onPageSeven = std::count_if(passages.begin(), passages.end(), [](const Passage &p) { return p.page == 7; });
    EXPECT_EQ(onPageSeven, 2);

    // The quoted words are searched as one phrase. PAPER_B has just "kernel", so a hit here would
    // mean that the phrase was split or that chunks of PAPER_A leaked in.
    EXPECT_EQ(service.searchInPaper(PAPER_B, u"\"kernel methods\""_qs), QList<Passage>());
}

TEST_F(NativeSearchServiceTest, RunsItsStatementsAndOneBatchedPaperRead)
{
    insertPaper(PAPER_A, u"A"_qs);
    insertPaper(PAPER_B, u"B"_qs);
    insertChunks(PAPER_A, {{u"sparse coding"_qs, 1}, {u"sparse again"_qs, 2}});
    insertChunks(PAPER_B, {{u"sparse"_qs, 1}});

    std::vector<std::pair<QString, SqlParams>> statements;
    // The observer writes into a local vector while db belongs to the fixture and lives longer, so
    // it is taken off again at the end of the test.
    db.setStatementObserver([&](const QString &sql, const SqlParams &params) { statements.emplace_back(sql, params); });

    // Text that leaves no word to search must return before any SQL runs, in both kinds of search.
    EXPECT_TRUE(service.search(u"  AND \"\" "_qs).isEmpty());
    EXPECT_TRUE(service.searchInPaper(PAPER_A, u"..."_qs).isEmpty());
    EXPECT_TRUE(statements.empty());

    ASSERT_EQ(service.search(u"sparse"_qs).size(), 2);
    ASSERT_GE(statements.size(), 2u);
    // The full text is compared, spaces and line breaks included, so any edit to the service's
    // statement has to be repeated here.
    EXPECT_EQ(statements[0].first, u"    SELECT paper_id, page_num,\n"
                                   "           snippet(fts_papers, 2, '...', '...', '...', 10) as snippet,\n"
                                   "           bm25(fts_papers) as rank\n"
                                   "    FROM fts_papers\n"
                                   "    WHERE fts_papers MATCH ?\n"
                                   "    ORDER BY rank\n"
                                   "    LIMIT 50"_qs);
    EXPECT_EQ(statements[0].second, SqlParams({u"sparse*"_qs}));
    const auto paperReads = std::count_if(statements.begin(), statements.end(), [](const auto &statement) {
        return statement.first.startsWith(u"SELECT * FROM papers"_qs);
    });
    EXPECT_EQ(paperReads, 1);
    // Three chunks match, two of them from PAPER_A, yet the paper read binds two ids.
    EXPECT_EQ(statements[1].second.size(), 2u); // each paper id once

    statements.clear();
    ASSERT_EQ(service.searchInPaper(PAPER_A, u"sparse"_qs).size(), 2);
    // The paper's chunk range, its chunks copied by that range, then the search over the copy.
    const auto copy = std::find_if(statements.begin(), statements.end(), [](const auto &statement) {
        return statement.first.startsWith(u"INSERT INTO temp.paper_chunks"_qs);
    });
    ASSERT_NE(copy, statements.end());
    EXPECT_TRUE(copy->first.endsWith(u"WHERE rowid BETWEEN ? AND ? AND paper_id = ?"_qs));
    // PAPER_A's chunks were inserted first and have rowids 1 and 2; PAPER_B's chunk has 3. The
    // condition on paper_id keeps out rows of other papers that lie inside such a range.
    EXPECT_EQ(copy->second, SqlParams({qint64(1), qint64(2), PAPER_A}));
    const auto match = std::find_if(statements.begin(), statements.end(), [](const auto &statement) {
        return statement.first.contains(u"MATCH"_qs);
    });
    ASSERT_NE(match, statements.end());
    EXPECT_TRUE(match->first.contains(u"FROM temp.paper_chunks"_qs));
    EXPECT_EQ(match->second, SqlParams({u"sparse*"_qs}));
    // Both parts must occur in one statement to count, because the copy may read fts_papers as
    // long as it does not MATCH there.
    EXPECT_FALSE(std::any_of(statements.begin(), statements.end(), [](const auto &statement) {
        return statement.first.contains(u"FROM fts_papers"_qs) && statement.first.contains(u"MATCH"_qs);
    }));
    db.setStatementObserver(nullptr);
}

TEST_F(NativeSearchServiceTest, StoppedSearchesEndCancelledAndPrintNothing)
{
    insertPaper(PAPER_A, u"A"_qs);
    insertChunks(PAPER_A, {{u"sparse coding"_qs, 1}});
    std::vector<QString> statements;
    db.setStatementObserver([&](const QString &sql, const SqlParams &) { statements.push_back(sql); });
    std::stop_source superseded;
    // Stopping before the calls makes the outcome independent of timing.
    superseded.request_stop();

    ::testing::internal::CaptureStdout();
    // A stop surfaces as an exception, so a caller can tell it from a search without hits, which
    // returns an empty list.
    EXPECT_THROW(service.search(u"sparse"_qs, superseded.get_token()), Cancelled);
    EXPECT_THROW(service.searchInPaper(PAPER_A, u"sparse"_qs, superseded.get_token()), Cancelled);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // A stopped search must not go on to read the papers.
    EXPECT_FALSE(std::any_of(statements.begin(), statements.end(),
                             [](const QString &sql) { return sql.startsWith(u"SELECT * FROM papers"_qs); }));
    db.setStatementObserver(nullptr);

    // The connections they ran on serve the next searches as before.
    EXPECT_EQ(service.search(u"sparse"_qs).size(), 1);
    EXPECT_EQ(service.searchInPaper(PAPER_A, u"sparse"_qs).size(), 1);
}

TEST_F(NativeSearchServiceTest, FullTextStatementsNeverWaitForTheExecutor)
{
    insertPaper(PAPER_A, u"A"_qs);
    insertChunks(PAPER_A, {{u"sparse coding"_qs, 1}, {u"sparse again"_qs, 2}});
    // A turn held as long as a long write transaction would hold it.
    db.inOneTurn([&](const DatabaseTurn &) {
        auto inPaper = std::async(std::launch::async, [&] { return service.searchInPaper(PAPER_A, u"sparse"_qs); });
        // A word without hits leads to no paper read, which limits this call to its full-text
        // statement.
        auto noHits = std::async(std::launch::async, [&] { return service.search(u"nowhere"_qs); });
        // The 60 seconds are a limit for failure, not a delay: wait_for returns as soon as the
        // search is done.
        ASSERT_EQ(inPaper.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        ASSERT_EQ(noHits.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_EQ(inPaper.get().size(), 2);
        EXPECT_TRUE(noHits.get().isEmpty());
    });
}

TEST_F(NativeSearchServiceTest, FailedPaperReadIsPassedOn)
{
    insertPaper(PAPER_A, u"Attention"_qs);
    insertChunks(PAPER_A, {{u"attention"_qs, 1}});
    // The chunks stay in fts_papers, so the match still succeeds and it is the paper read after it
    // that fails.
    db.execute(u"DROP TABLE papers"_qs);

    try {
        service.search(u"attention"_qs);
        // Without this line the test would also pass if nothing were thrown.
        ADD_FAILURE() << "search succeeded without a papers table";
    } catch (const Error &error) {
        EXPECT_EQ(error.domain(), u"DatabaseManager"_qs);
    }
    // Searching inside a paper does not need the papers table, so it still works after the drop.
    EXPECT_EQ(service.searchInPaper(PAPER_A, u"attention"_qs).size(), 1);
}

TEST(NativeSearchServiceFailureTest, FailedStatementsWriteOneLineAndGiveNothing)
{
    quarrylume::testing::TempDataFolder folder;
    ASSERT_TRUE(folder.blockWithAFile());
    ::testing::internal::CaptureStdout();
    // Opening fails here and may print; that output is captured and dropped to keep it out of the
    // exact comparisons below.
    DatabaseManager db(folder.path());
    ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(db.isOpen());
    RecordingSearchIndex backend;
    const CoreSpotlightIndexer spotlight(backend);
    const NativeLibraryService library(db, spotlight);
    const NativeSearchService service(db, library);

    const std::string notOpen = "Error Domain=DatabaseManager Code=-1 \"The library database could not be opened.\"\n";
    ::testing::internal::CaptureStdout();
    // A failed full-text statement is logged and gives an empty list, unlike a failed paper read,
    // which throws. The logged expression has quotes because a hyphen cannot stand in a bare FTS5
    // word; plain "attention" below goes without them.
    EXPECT_TRUE(service.search(u"self-attention"_qs).isEmpty());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "NativeSearchService: FTS query failed for '\"self-attention\"*': " + notOpen);

    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(service.searchInPaper(PAPER_A, u"attention"_qs).isEmpty());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "NativeSearchService: in-paper FTS query failed for 'attention*': " + notOpen);
}
