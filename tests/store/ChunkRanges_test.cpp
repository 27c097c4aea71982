// The chunks of one paper are reached by their rowid range; these tests hold
// the range-bound statements to the results of the plain paper_id statements.
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "store/ChunkRanges.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"

#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

using namespace quarrylume;
using quarrylume::testing::TempDataFolder;

namespace {

// Seven of the words begin with t and three with tab, so the short prefix queries below match
// several words at once. The words absent, fresh and zeolite are left out, which lets the tests
// use them for no hit or for a known one.
const QStringList VOCABULARY = {u"table"_qs, u"tables"_qs, u"tabular"_qs, u"theory"_qs, u"graph"_qs,
                                u"neural"_qs, u"network"_qs, u"attention"_qs, u"self"_qs, u"the"_qs,
                                u"of"_qs, u"model"_qs, u"matrix"_qs, u"transformer"_qs, u"topology"_qs};

// Pads the number with zeros to 32 hex digits, so 23 becomes thirty zeros followed by 17.
// Different numbers give different ids.
QString paperId(int n)
{
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

// Deterministic chunk text of 40 words.
QString chunkText(std::mt19937 &random)
{
    // The distribution includes its upper bound, so the last valid index is size - 1.
    std::uniform_int_distribution<qsizetype> pick(0, VOCABULARY.size() - 1);
    QStringList words;
    for (int i = 0; i < 40; ++i)
        words << VOCABULARY[pick(random)];
    return words.join(QLatin1Char(' '));
}

// What the plain statement returns for one paper: (page, snippet) in page order.
QList<Passage> plainInPaper(DatabaseManager &db, const QString &id, const QString &expression)
{
    // This is the reference that the search is measured against: it filters on paper_id alone and
    // knows nothing of rowid ranges. It cuts at 100 rows after sorting by page, so a paper with
    // more hits keeps its lowest pages.
    QList<Passage> passages;
    for (const SqlRow &row : db.query(u"    SELECT page_num,\n"
                                      "           snippet(fts_papers, 2, '...', '...', '...', 10) as snippet\n"
                                      "    FROM fts_papers\n"
                                      "    WHERE paper_id = ? AND fts_papers MATCH ?\n"
                                      "    ORDER BY page_num ASC\n"
                                      "    LIMIT 100"_qs,
                                      {id, expression}))
        passages.append(Passage{*rowText(row, u"snippet"_qs), *rowInteger(row, u"page_num"_qs)});
    return passages;
}

// Returns text and rowid together, so a comparison notices a chunk that was removed, rewritten or
// moved to another rowid.
QList<std::pair<QString, qint64>> chunksOf(DatabaseManager &db, const QString &id)
{
    QList<std::pair<QString, qint64>> chunks;
    for (const SqlRow &row :
         db.query(u"SELECT rowid, content FROM fts_papers WHERE paper_id = ? ORDER BY rowid"_qs, {id}))
        chunks.append({*rowText(row, u"content"_qs), *rowInteger(row, u"rowid"_qs)});
    return chunks;
}

// Members are built in the order written and destroyed in reverse. Each one is therefore
// constructed after the objects it is given, and the database goes before its folder.
class ChunkRangesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed repeats the same texts on each run, so a failure can be reproduced.
        std::mt19937 random(7);
        for (int n = 0; n < PAPERS; ++n) {
            db.execute(u"INSERT INTO papers (id, title, filepath) VALUES (?, ?, ?)"_qs,
                       {paperId(n), u"Paper %1"_qs.arg(n), u"/p/%1.pdf"_qs.arg(n)});
            std::vector<FTSRow> rows;
            // Papers get 5 to 11 chunks, two to a page: paper 0 has five, on pages 1, 1, 2, 2 and
            // 3. The uneven lengths keep range bounds from falling at regular steps.
            for (int c = 0; c < 5 + n % 7; ++c)
                rows.push_back({chunkText(random), 1 + c / 2});
            db.inTransaction([&](const DatabaseTurn &turn) { turn.insertFTSRows(paperId(n), rows); });
        }
    }

    static constexpr int PAPERS = 40;
    TempDataFolder folder;
    DatabaseManager db{folder.path()};
    RecordingSearchIndex index;
    CoreSpotlightIndexer spotlight{index};
    NativeLibraryService library{db, spotlight};
    NativeSearchService search{db, library};
};

// These are queries as a user types them: a whole word, prefixes of one to three letters, a
// phrase, NEAR, OR, NOT and a word that no chunk holds.
const QStringList QUERIES = {u"table"_qs, u"t"_qs, u"ta"_qs, u"tab"_qs, u"\"graph neural\""_qs,
                             u"NEAR(self attention, 3)"_qs, u"theory OR matrix"_qs, u"model NOT network"_qs,
                             u"absent"_qs};

} // namespace

TEST_F(ChunkRangesTest, InPaperSearchMatchesThePlainStatement)
{
    // The first and last papers have a neighbour on one side only, where a range bound is easiest
    // to get wrong. Papers 7 and 23 lie between others.
    for (int n : {0, 7, 23, PAPERS - 1}) {
        for (const QString &query : QUERIES) {
            SCOPED_TRACE(query.toStdString());
            // The search takes the typed query, but the plain statement needs a finished MATCH
            // expression, so it is built here with the service's own function.
            const QString expression = NativeSearchService::buildMatchQuery(query);
            EXPECT_EQ(search.searchInPaper(paperId(n), query), plainInPaper(db, paperId(n), expression));
        }
    }
    // Paper 45 was never inserted, so it has no chunks, and the search must give an empty list.
    EXPECT_TRUE(search.searchInPaper(paperId(PAPERS + 5), u"table"_qs).isEmpty());
}

TEST_F(ChunkRangesTest, DeletingAPaperTouchesNoOtherPapersChunks)
{
    // Taken before any deletion, so the surviving papers can be compared row by row afterwards.
    QHash<QString, QList<std::pair<QString, qint64>>> before;
    for (int n = 0; n < PAPERS; ++n)
        before.insert(paperId(n), chunksOf(db, paperId(n)));

    // The order is mixed on purpose: an inner paper, then the first, the last and another inner
    // one.
    for (int n : {3, 0, PAPERS - 1, 20})
        library.deletePaper(paperId(n));
    for (int n = 0; n < PAPERS; ++n) {
        const bool deleted = n == 3 || n == 0 || n == PAPERS - 1 || n == 20;
        EXPECT_EQ(chunksOf(db, paperId(n)), deleted ? decltype(before)::mapped_type() : before.value(paperId(n))) << n;
    }

    // Chunks re-written for a paper replace only its own.
    db.inTransaction([&](const DatabaseTurn &turn) {
        // Deleting comes first within the same transaction. The other way round, the new chunk
        // would be deleted along with the ten old ones.
        deletePaperChunks(turn, paperId(5));
        turn.insertFTSRows(paperId(5), {{u"fresh text"_qs, 1}});
    });
    EXPECT_EQ(chunksOf(db, paperId(5)).size(), 1);
    // Paper 6 was inserted right after paper 5, so a range reaching one row too far would show
    // here.
    EXPECT_EQ(chunksOf(db, paperId(6)), before.value(paperId(6)));
    EXPECT_EQ(search.searchInPaper(paperId(5), u"fresh"_qs).size(), 1);
}

TEST(ChunkRangesOfForeignLibraries, FilledOnceAndSafeWhenNotContiguous)
{
    TempDataFolder folder;
    // SQLite creates a missing database file but not a missing directory.
    QDir().mkpath(folder.path());
    const QByteArray file = QFile::encodeName(folder.path() + u"/library.db"_qs);
    {
        // A library written elsewhere: no range table, and two papers' chunks interleaved.
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.constData(), &raw), SQLITE_OK);
        // The rows get rowids 1 to 5: x owns 1, 3 and 5, y owns 2 and 4. The span from x's first
        // to last chunk thus encloses both of y's, and range bounds alone would mix the two
        // papers.
        sqlite3_exec(raw,
                     "CREATE VIRTUAL TABLE fts_papers USING fts5(paper_id UNINDEXED, page_num UNINDEXED, content, "
                     "tokenize='unicode61');"
                     "INSERT INTO fts_papers VALUES ('x', 1, 'table one'), ('y', 1, 'table two'), "
                     "('x', 2, 'table three'), ('y', 2, 'table four'), ('x', 3, 'table five');"
                     "PRAGMA user_version = 9;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    DatabaseManager db(folder.path());
    RecordingSearchIndex index;
    CoreSpotlightIndexer spotlight(index);
    NativeLibraryService library(db, spotlight);
    NativeSearchService search(db, library);

    EXPECT_EQ(search.searchInPaper(u"x"_qs, u"table"_qs), plainInPaper(db, u"x"_qs, u"table*"_qs));
    // Two empty lists would also be equal, so the count shows that real hits were compared.
    EXPECT_EQ(search.searchInPaper(u"x"_qs, u"table"_qs).size(), 3);
    library.deletePaper(u"x"_qs);
    EXPECT_TRUE(chunksOf(db, u"x"_qs).isEmpty());
    // Rowids 2 and 4 lie inside the span just deleted for x and must still be there.
    EXPECT_EQ(chunksOf(db, u"y"_qs).size(), 2);
    EXPECT_EQ(search.searchInPaper(u"y"_qs, u"table"_qs).size(), 2);
}

TEST(ChunkRangesOfLongPapers, InPaperSearchOfALongPaperMatchesThePlainStatement)
{
    TempDataFolder folder;
    DatabaseManager db(folder.path());
    RecordingSearchIndex index;
    CoreSpotlightIndexer spotlight(index);
    NativeLibraryService library(db, spotlight);
    NativeSearchService search(db, library);

    // 700 chunks in page order, and one written by another program whose pages run backwards.
    std::mt19937 random(11);
    std::vector<FTSRow> rows;
    // There is one chunk per page, so the chunk at index 650 puts its rare word on page 651.
    for (int c = 0; c < 700; ++c)
        rows.push_back({chunkText(random) + (c == 650 ? u" zeolite"_qs : QString()), 1 + c});
    std::vector<FTSRow> backwards;
    // Pages fall from 300 to 1 as rowids rise. A search that stopped after the first 100 matching
    // rows would return high pages instead of the lowest ones.
    for (int c = 0; c < 300; ++c)
        backwards.push_back({chunkText(random) + (c == 299 ? u" zeolite"_qs : QString()), 300 - c});
    for (const auto &[id, chunks] : {std::pair{u"long"_qs, rows}, std::pair{u"backwards"_qs, backwards}}) {
        db.execute(u"INSERT INTO papers (id, title, filepath) VALUES (?, ?, ?)"_qs, {id, id, u"/p/"_qs + id});
        db.inTransaction([&](const DatabaseTurn &turn) { turn.insertFTSRows(id, chunks); });
    }

    // Common words stop early, a rare one is only in a late chunk, and the
    // backwards paper's first pages are its last rows.
    for (const QString &id : {u"long"_qs, u"backwards"_qs}) {
        for (const QString &query : {u"t"_qs, u"table"_qs, u"zeolite"_qs, u"\"graph neural\""_qs, u"absent"_qs}) {
            SCOPED_TRACE((id + u" "_qs + query).toStdString());
            const QList<Passage> found = search.searchInPaper(id, query);
            EXPECT_EQ(found, plainInPaper(db, id, NativeSearchService::buildMatchQuery(query)));
            EXPECT_LE(found.size(), 100);
        }
    }
    // Far more than 100 of the 700 chunks hold a word starting with t, so the limit decides the
    // count.
    EXPECT_EQ(search.searchInPaper(u"long"_qs, u"t"_qs).size(), 100);
    EXPECT_EQ(search.searchInPaper(u"backwards"_qs, u"t"_qs).front().page, 1);
    EXPECT_EQ(search.searchInPaper(u"long"_qs, u"zeolite"_qs).front().page, 651);
}
