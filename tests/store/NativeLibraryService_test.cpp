/*
 * Runs the library service on a real database in a temporary folder, with a search index that
 * records the calls it gets. Rows mostly go in through plain SQL, past the service, so that a test
 * can store nulls and wrong types and then see what the service makes of them. An observer on the
 * database collects the statements that run; tests usually clear that list after their set-up and
 * then check which SQL the service sent. What reached the search mirror is read from the recording
 * index. The last test builds its own objects around a database that cannot be used.
 */
#include "store/NativeLibraryService.h"

#include "mirror/RecordingSearchIndex.h"
#include "model/Error.h"

#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <mutex>

using namespace quarrylume;
using quarrylume::testing::TempDataFolder;

namespace {

// Values for one row of papers, with defaults that make a valid paper from an id alone. An empty
// optional is stored as NULL, except for filepath, where it selects the default path; a NULL path
// therefore needs SQL written out in the test. Designated initialisers must follow the order of
// these fields.
struct PaperRow {
    QString id;
    std::optional<QString> title = QStringLiteral("A title");
    std::optional<QString> authors = QStringLiteral("Ada Lovelace");
    std::optional<qint64> year = std::nullopt;
    std::optional<QString> filepath = std::nullopt; // default: /papers/<id>.pdf
    std::optional<QString> coverPath = QString();
    std::optional<QString> dateIndexed = QStringLiteral("2024-01-01T00:00:00Z");
    std::optional<qint64> pageCount = 10;
    std::optional<QString> contentHash = std::nullopt;
};

// Holds copies, because the observer receives references and the tests look at the statements
// later.
struct SeenStatement {
    QString sql;
    SqlParams params;
};

// Each test gets a fresh instance, so database, index and recorded statements start anew and tests
// do not depend on their order.
class NativeLibraryServiceTest : public ::testing::Test {
protected:
    NativeLibraryServiceTest()
    {
        // Set after db has been built, so whatever its constructor runs is not recorded. The lock
        // allows statements to arrive from a thread other than the test's.
        db.setStatementObserver([this](const QString &sql, const SqlParams &params) {
            std::lock_guard lock(mutex);
            seen.push_back({sql, params});
        });
    }

    static SqlParams paramsOf(const PaperRow &row)
    {
        // The order must match the column list in insertPaperSql: nine values for nine
        // placeholders, bound by position.
        return {row.id,
                optionalValue(row.title),
                optionalValue(row.authors),
                optionalValue(row.year),
                row.filepath ? SqlValue(*row.filepath) : SqlValue(QStringLiteral("/papers/") + row.id + QStringLiteral(".pdf")),
                optionalValue(row.coverPath),
                optionalValue(row.dateIndexed),
                optionalValue(row.pageCount),
                optionalValue(row.contentHash)};
    }

    static QString insertPaperSql()
    {
        return QStringLiteral("INSERT INTO papers (id, title, authors, year, filepath, cover_path, date_indexed, "
                              "page_count, content_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }

    // Writes past the service, so nothing is mirrored to the index by setting up a row.
    void insert(const PaperRow &row) { db.execute(insertPaperSql(), paramsOf(row)); }

    // Stores the name exactly as given and leaves the index alone, unlike the service's addTag,
    // which trims and mirrors. The paper must exist first because of the foreign key.
    void tag(const QString &paperId, const QString &name)
    {
        db.execute(QStringLiteral("INSERT INTO tags (paper_id, tag) VALUES (?, ?)"), {paperId, name});
    }

    // The statements seen since the last call whose text starts with `prefix`.
    std::vector<SeenStatement> statementsStartingWith(const QString &prefix)
    {
        std::lock_guard lock(mutex);
        std::vector<SeenStatement> matching;
        for (const SeenStatement &statement : seen) {
            // An empty prefix matches every statement, which is how tests assert that no SQL ran
            // at all.
            if (statement.sql.startsWith(prefix))
                matching.push_back(statement);
        }
        // The whole list is emptied, including statements that did not match. A second call with
        // another prefix sees just what ran in between.
        seen.clear();
        return matching;
    }

    // Called between set-up and the step under test, so that the inserts do not count as the
    // service's statements.
    void forgetStatements()
    {
        std::lock_guard lock(mutex);
        seen.clear();
    }

    // Keeps the order of the list, so sorting can be checked by comparing ids.
    static QStringList idsOf(const QList<Paper> &papers)
    {
        QStringList ids;
        for (const Paper &paper : papers)
            ids.append(paper.id);
        return ids;
    }

    // The order of these members matters: the database opens in the folder, the indexer refers to
    // the index, and the service refers to both database and indexer. Destruction runs the other
    // way, so the folder outlives the database.
    TempDataFolder folder;
    DatabaseManager db{folder.path()};
    RecordingSearchIndex index;
    CoreSpotlightIndexer spotlight{index};
    NativeLibraryService library{db, spotlight};

    // Guards seen. It is not recursive, so the helpers that lock it must not be called while a
    // test holds it.
    std::mutex mutex;
    std::vector<SeenStatement> seen;
};

// Batched reads

TEST_F(NativeLibraryServiceTest, ManyIdsAreReadInBatchesOfAtMost500)
{
    QStringList ids;
    // A single transaction spares a commit for each of the 2402 inserts.
    db.inTransaction([&](const DatabaseTurn &turn) {
        for (int i = 0; i < 1201; ++i) {
            // Padded to four digits, so the ids run from p0000 to p1200.
            PaperRow row{QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0'))};
            turn.execute(insertPaperSql(), paramsOf(row));
            turn.execute(QStringLiteral("INSERT INTO tags (paper_id, tag) VALUES (?, 'all')"), {row.id});
            ids.append(row.id);
        }
    });
    forgetStatements();

    const QHash<QString, Paper> papers = library.fetchPapersByIds(ids);

    std::vector<size_t> paperBatches, tagBatches;
    // The list is read directly here, because both kinds of statement are counted in one pass and
    // any other kind is a failure.
    std::lock_guard lock(mutex);
    for (const SeenStatement &statement : seen) {
        if (statement.sql.startsWith(QStringLiteral("SELECT * FROM papers WHERE id IN (")))
            paperBatches.push_back(statement.params.size());
        else if (statement.sql.startsWith(QStringLiteral("SELECT paper_id, tag FROM tags WHERE paper_id IN (")))
            tagBatches.push_back(statement.params.size());
        else
            ADD_FAILURE() << "unexpected statement " << statement.sql.toStdString();
    }
    // 1201 ids split into 500, 500 and a rest of 201. The tags are read in the same steps as the
    // papers.
    EXPECT_EQ(paperBatches, (std::vector<size_t>{500, 500, 201}));
    EXPECT_EQ(tagBatches, (std::vector<size_t>{500, 500, 201}));
    ASSERT_EQ(papers.size(), 1201);
    EXPECT_EQ(papers.value(QStringLiteral("p1200")).tags, QStringList{QStringLiteral("all")});
    // The placeholders are counted too, since the number of parameters alone would not show that
    // the SQL text has one mark per id.
    EXPECT_EQ(seen.front().sql.count(QLatin1Char('?')), 500);
}

TEST_F(NativeLibraryServiceTest, PapersByIdsGivesOneEntryPerStoredPaper)
{
    insert({QStringLiteral("a")});
    insert({QStringLiteral("b")});
    forgetStatements();

    const auto papers = library.fetchPapersByIds({QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("missing")});
    EXPECT_EQ(papers.size(), 2);
    EXPECT_EQ(papers.value(QStringLiteral("a")).id, QStringLiteral("a"));
    EXPECT_FALSE(papers.contains(QStringLiteral("missing")));
    const auto reads = statementsStartingWith(QStringLiteral("SELECT * FROM papers"));
    ASSERT_EQ(reads.size(), 1u);
    // Four ids were passed and three are asked for: the repeated a is dropped before the SQL is
    // built, while the unknown id is still looked up and simply yields no entry.
    EXPECT_EQ(reads[0].sql, QStringLiteral("SELECT * FROM papers WHERE id IN (?, ?, ?)"));

    // Without ids no statement is sent. The list was emptied by the check above, so anything found
    // now would come from these two calls.
    EXPECT_TRUE(library.fetchPapersByIds({}).isEmpty());
    EXPECT_TRUE(library.fetchTags({}).isEmpty());
    EXPECT_TRUE(statementsStartingWith(QString()).empty());
}

TEST_F(NativeLibraryServiceTest, TagsKeepTheOrderOfTheRows)
{
    insert({QStringLiteral("a")});
    for (const QString &name : {QStringLiteral("beta"), QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Émile")})
        tag(QStringLiteral("a"), name);

    QStringList rowOrder;
    // The expected order is read from the database rather than written down, because a query
    // without ORDER BY promises none. The service must pass on the order it gets, without sorting.
    for (const SqlRow &row : db.query(QStringLiteral("SELECT paper_id, tag FROM tags WHERE paper_id IN (?)"), {QStringLiteral("a")}))
        rowOrder.append(*rowText(row, QStringLiteral("tag")));

    EXPECT_EQ(library.fetchTags({QStringLiteral("a")}).value(QStringLiteral("a")), rowOrder);
    EXPECT_EQ(library.fetchPaper(QStringLiteral("a"))->tags, rowOrder);
    EXPECT_EQ(library.fetchPapers().value(0).tags, rowOrder);
}

TEST_F(NativeLibraryServiceTest, AnIdRepeatedInALaterBatchGetsItsTagsOnce)
{
    insert({QStringLiteral("a")});
    tag(QStringLiteral("a"), QStringLiteral("x"));
    // With a at index 0 and again at index BATCH_SIZE, the repeat falls just outside the first
    // batch, so both batches return its tag row.
    QStringList ids(NativeLibraryService::BATCH_SIZE, QStringLiteral("filler"));
    ids[0] = QStringLiteral("a");
    ids.append(QStringLiteral("a")); // the first id of the second batch

    const auto tags = library.fetchTags(ids);
    EXPECT_EQ(tags.value(QStringLiteral("a")), QStringList{QStringLiteral("x")});
    // Two reads show that the ids were not reduced to distinct ones first, which would have left
    // two ids and one batch. The single x above therefore depends on how the results of the
    // batches are joined.
    EXPECT_EQ(statementsStartingWith(QStringLiteral("SELECT paper_id, tag FROM tags")).size(), 2u);
}

// Rows to papers

TEST_F(NativeLibraryServiceTest, RowsWithoutTitleOrPathAreLeftOutEverywhere)
{
    insert({.id = QStringLiteral("good"), .contentHash = QStringLiteral("h1")});
    insert({.id = QStringLiteral("untitled"), .title = std::nullopt, .contentHash = QStringLiteral("h2")});
    // Written out because PaperRow replaces an absent path with a default one.
    db.execute(QStringLiteral("INSERT INTO papers (id, title, filepath, date_indexed) VALUES ('nopath', 'T', NULL, '2024-01-01T00:00:00Z')"));
    // The untitled paper is tagged as well, so the tag filter by itself would let it through.
    tag(QStringLiteral("untitled"), QStringLiteral("t"));
    tag(QStringLiteral("good"), QStringLiteral("t"));

    EXPECT_EQ(idsOf(library.fetchPapers()), QStringList{QStringLiteral("good")});
    EXPECT_EQ(idsOf(library.fetchPapers(QStringLiteral("t"))), QStringList{QStringLiteral("good")});
    // Dates are compared as text, so a bare 2000 lies before every date stored here.
    EXPECT_EQ(idsOf(library.fetchRecentlyImported(QStringLiteral("2000"))), QStringList{QStringLiteral("good")});
    EXPECT_EQ(library.fetchPapersByIds({QStringLiteral("good"), QStringLiteral("untitled"), QStringLiteral("nopath")}).keys(),
              QStringList{QStringLiteral("good")});
    EXPECT_FALSE(library.fetchPaper(QStringLiteral("untitled")).has_value());
    EXPECT_FALSE(library.fetchPaper(QStringLiteral("nopath")).has_value());
    // The hash does belong to a stored row; it is the absent title that makes the lookup come back
    // empty.
    EXPECT_FALSE(library.fetchPaperByContentHash(QStringLiteral("h2")).has_value());
    EXPECT_EQ(library.fetchPaperByContentHash(QStringLiteral("h1"))->id, QStringLiteral("good"));
}

TEST_F(NativeLibraryServiceTest, MissingOrMistypedColumnsTakeTheirDefaults)
{
    insert({.id = QStringLiteral("full"), .title = QStringLiteral("Full"), .authors = QStringLiteral("A, B"), .year = 1999,
            .filepath = QStringLiteral("/x/full.pdf"), .coverPath = QStringLiteral("/c/full.jpg"), .pageCount = 12});
    tag(QStringLiteral("full"), QStringLiteral("t"));
    insert({.id = QStringLiteral("bare"), .authors = std::nullopt, .coverPath = std::nullopt, .pageCount = std::nullopt});
    // SQLite lets an ordinary column hold a value of another type, so this text stays text.
    // Reading it must give no year rather than an error or zero.
    db.execute(QStringLiteral("UPDATE papers SET year = 'nineteen' WHERE id = 'bare'"));

    // Built field by field and compared as a whole, so a column read into the wrong field shows
    // up.
    Paper full;
    full.id = QStringLiteral("full");
    full.title = QStringLiteral("Full");
    full.authors = QStringLiteral("A, B");
    full.year = 1999;
    full.pageCount = 12;
    full.coverPath = QStringLiteral("/c/full.jpg");
    full.filepath = QStringLiteral("/x/full.pdf");
    full.tags = {QStringLiteral("t")};
    EXPECT_EQ(library.fetchPaper(QStringLiteral("full")), full);

    const Paper bare = *library.fetchPaper(QStringLiteral("bare"));
    EXPECT_EQ(bare.authors, QString());
    EXPECT_FALSE(bare.year.has_value());
    EXPECT_EQ(bare.pageCount, 0);
    EXPECT_EQ(bare.coverPath, QString());
    EXPECT_TRUE(bare.tags.isEmpty());
}

// Lists

TEST_F(NativeLibraryServiceTest, PapersAreSortedInSqlFoldingOnlyAToZ)
{
    // Inserted in an order unlike the expected one, so that a list in storage order would fail.
    const struct {
        const char *id;
        QString title, authors;
    } rows[] = {
        {"zebra", QStringLiteral("zebra"), QString()},
        {"emile", QStringLiteral("émile"), QString()},
        {"edith", QStringLiteral("Édith"), QString()},
        {"beta", QStringLiteral("beta"), QString()},
        {"AlphaZed", QStringLiteral("Alpha"), QStringLiteral("Zed")},
        {"alphaAbe", QStringLiteral("alpha"), QStringLiteral("abe")},
        {"under", QStringLiteral("_under"), QString()},
    };
    for (const auto &row : rows) {
        insert({.id = QString::fromLatin1(row.id), .title = row.title, .authors = row.authors});
        tag(QString::fromLatin1(row.id), QStringLiteral("all"));
    }
    // NOCASE folds A to Z and compares other bytes as they are. The underscore (0x5F) comes before
    // a (0x61). Alpha and alpha tie, so the authors decide, again folded: abe before Zed. In UTF-8
    // both accented letters start with 0xC3, after z, and É (0x89) precedes é (0xA9).
    const QStringList expected = {QStringLiteral("under"), QStringLiteral("alphaAbe"), QStringLiteral("AlphaZed"),
                                  QStringLiteral("beta"), QStringLiteral("zebra"), QStringLiteral("edith"),
                                  QStringLiteral("emile")};
    EXPECT_EQ(idsOf(library.fetchPapers()), expected);
    EXPECT_EQ(idsOf(library.fetchPapers(QStringLiteral("all"))), expected);
    EXPECT_TRUE(library.fetchPapers(QStringLiteral("none")).isEmpty());

    const auto reads = statementsStartingWith(QStringLiteral("SELECT p.*"));
    // The two reads are those for the tags all and none. The list without a tag uses a different
    // statement, which this prefix does not match.
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0].sql, QStringLiteral("SELECT p.* FROM papers p\nJOIN tags t ON t.paper_id = p.id\nWHERE t.tag = ?"
                                           " ORDER BY title COLLATE NOCASE ASC, authors COLLATE NOCASE ASC"));
}

TEST_F(NativeLibraryServiceTest, RecentlyImportedIsNewestFirstFromTheDate)
{
    // One second before the bound, to show where the list starts; the next row lies exactly on it
    // and is included.
    insert({.id = QStringLiteral("before"), .dateIndexed = QStringLiteral("2024-04-30T23:59:59Z")});
    insert({.id = QStringLiteral("same"), .dateIndexed = QStringLiteral("2024-05-01T00:00:00Z")});
    insert({.id = QStringLiteral("later"), .dateIndexed = QStringLiteral("2024-06-01T08:00:00Z")});
    // A NULL date is neither before nor after the bound in SQL, so this row drops out of the
    // comparison.
    insert({.id = QStringLiteral("undated"), .dateIndexed = std::nullopt});
    forgetStatements();

    // Without a date the answer is an empty list, given without asking the database, and not the
    // full library.
    EXPECT_TRUE(library.fetchRecentlyImported(std::nullopt).isEmpty());
    EXPECT_TRUE(statementsStartingWith(QString()).empty());
    EXPECT_EQ(idsOf(library.fetchRecentlyImported(QStringLiteral("2024-05-01T00:00:00Z"))),
              (QStringList{QStringLiteral("later"), QStringLiteral("same")}));
}

TEST_F(NativeLibraryServiceTest, AllFilepathsAreTheTextPaths)
{
    insert({.id = QStringLiteral("a"), .filepath = QStringLiteral("/x/a.pdf")});
    insert({.id = QStringLiteral("b"), .filepath = QStringLiteral("/x/b.pdf")});
    db.execute(QStringLiteral("INSERT INTO papers (id, title, filepath) VALUES ('c', 'C', NULL)"));
    EXPECT_EQ(library.fetchAllFilepaths(), (QSet<QString>{QStringLiteral("/x/a.pdf"), QStringLiteral("/x/b.pdf")}));
}

// Tags

TEST_F(NativeLibraryServiceTest, AllTagsAreUsedAndDefinedNamesOnceInByteOrder)
{
    insert({QStringLiteral("a")});
    insert({QStringLiteral("b")});
    tag(QStringLiteral("a"), QStringLiteral("beta"));
    tag(QStringLiteral("b"), QStringLiteral("beta"));
    tag(QStringLiteral("a"), QStringLiteral("Zeta"));
    // This name is now both in use on two papers and defined, and must still be listed once.
    library.createTag(QStringLiteral("beta"));
    library.createTag(QStringLiteral("Émile"));
    library.createTag(QStringLiteral("alpha"));
    // Bytes decide here, not letters: Z (0x5A) comes before a (0x61), and É, which starts with
    // 0xC3, comes last. The paper lists fold case and would order such names differently.
    EXPECT_EQ(library.fetchAllTags(), (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("beta"),
                                                   QStringLiteral("Émile")}));
}

TEST_F(NativeLibraryServiceTest, AddTagTrimsRemoveTagDoesNotAndBothMirrorThePaper)
{
    insert({QStringLiteral("a")});
    // Space, tab and the no-break space are all trimmed from the ends.
    library.addTag(QStringLiteral("a"), QStringLiteral(" \tphysics\u00A0"));
    EXPECT_EQ(library.fetchPaper(QStringLiteral("a"))->tags, QStringList{QStringLiteral("physics")});
    ASSERT_EQ(index.indexedItems().size(), 1);
    EXPECT_EQ(index.indexedItems()[0].keywords, QStringList{QStringLiteral("physics")});
    EXPECT_TRUE(index.indexedItems()[0].contentDescription.has_value()); // a single, full item

    // The name is compared as given, so the padded one matches no row and the tag stays.
    library.removeTag(QStringLiteral("a"), QStringLiteral(" \tphysics\u00A0"));
    EXPECT_EQ(library.fetchPaper(QStringLiteral("a"))->tags, QStringList{QStringLiteral("physics")});
    library.removeTag(QStringLiteral("a"), QStringLiteral("physics"));
    EXPECT_TRUE(library.fetchPaper(QStringLiteral("a"))->tags.isEmpty());
    // One item from adding and one from each removal: the removal that matched nothing mirrored
    // the paper too.
    ASSERT_EQ(index.indexedItems().size(), 3);
    EXPECT_TRUE(index.indexedItems()[2].keywords.isEmpty());

    // Line breaks are not trimmed; blank names are stored as empty names.
    library.addTag(QStringLiteral("a"), QStringLiteral("line\n"));
    library.addTag(QStringLiteral("a"), QStringLiteral(" \t "));
    EXPECT_TRUE(library.fetchPaper(QStringLiteral("a"))->tags.contains(QStringLiteral("line\n")));
    EXPECT_TRUE(library.fetchPaper(QStringLiteral("a"))->tags.contains(QString()));
}

TEST_F(NativeLibraryServiceTest, TaggingAMissingPaperFailsOrMirrorsNothing)
{
    try {
        library.addTag(QStringLiteral("missing"), QStringLiteral("t"));
        ADD_FAILURE() << "a tag row for a missing paper breaks its foreign key";
    } catch (const Error &error) {
        // The database's own error comes through. Code 19 is SQLite's result for a violated
        // constraint.
        EXPECT_EQ(error.domain(), QStringLiteral("DatabaseManager"));
        EXPECT_EQ(error.code(), 19);
    }
    // Deleting a row that is not there is no error in SQL, so this call returns normally. There is
    // no paper to mirror either, so the index stays untouched after both calls.
    library.removeTag(QStringLiteral("missing"), QStringLiteral("t"));
    EXPECT_TRUE(index.calls().isEmpty());
}

TEST_F(NativeLibraryServiceTest, CreateTagTrims)
{
    // The em space in front is trimmed as well, so this and the next call name the same tag; the
    // second is accepted and adds no duplicate.
    library.createTag(QStringLiteral("\u2003 Reading\t"));
    library.createTag(QStringLiteral("Reading"));
    // A blank name is not refused but becomes the empty name, which sorts first in the list below.
    library.createTag(QStringLiteral("  "));
    EXPECT_EQ(library.fetchAllTags(), (QStringList{QString(), QStringLiteral("Reading")}));
    EXPECT_TRUE(index.calls().isEmpty());
}

// Changing papers

TEST_F(NativeLibraryServiceTest, UpdatingOnlyTheYearLeavesTheRest)
{
    insert({.id = QStringLiteral("a"), .title = QStringLiteral("Old"), .authors = QStringLiteral("Someone")});
    forgetStatements();
    // An absent argument leaves its column alone. An empty string is a value and would be stored.
    const Paper updated = library.updatePaper(QStringLiteral("a"), std::nullopt, std::nullopt, 1843);
    EXPECT_EQ(updated.title, QStringLiteral("Old"));
    EXPECT_EQ(updated.authors, QStringLiteral("Someone"));
    EXPECT_EQ(updated.year, 1843);
    const auto updates = statementsStartingWith(QStringLiteral("UPDATE"));
    ASSERT_EQ(updates.size(), 1u);
    // The SET list holds just the columns that were given, so the others are not written back at
    // all.
    EXPECT_EQ(updates[0].sql, QStringLiteral("UPDATE papers SET year = ? WHERE id = ?"));
    ASSERT_EQ(index.indexedItems().size(), 1);
    EXPECT_EQ(index.indexedItems()[0].contentCreationDate->date().year(), 1843);
}

TEST_F(NativeLibraryServiceTest, UpdatingStoresTextsAsGiven)
{
    insert({QStringLiteral("a")});
    forgetStatements();
    // Unlike tag names, the title keeps its outer spaces, and the empty authors replace the stored
    // ones.
    const Paper updated = library.updatePaper(QStringLiteral("a"), QStringLiteral("  New title "), QString(), 2020);
    EXPECT_EQ(updated.title, QStringLiteral("  New title "));
    EXPECT_EQ(updated.authors, QString());
    EXPECT_EQ(statementsStartingWith(QStringLiteral("UPDATE")).at(0).sql,
              QStringLiteral("UPDATE papers SET title = ?, authors = ?, year = ? WHERE id = ?"));
    EXPECT_EQ(library.fetchPaper(QStringLiteral("a")), updated);
}

TEST_F(NativeLibraryServiceTest, UpdatingNothingIsAPlainRead)
{
    insert({.id = QStringLiteral("a"), .year = 2001});
    const Paper stored = *library.fetchPaper(QStringLiteral("a"));
    forgetStatements();
    // With nothing to set there is no valid UPDATE to build, so the stored paper is returned and
    // the mirror, having nothing new, is not called.
    EXPECT_EQ(library.updatePaper(QStringLiteral("a"), std::nullopt, std::nullopt, std::nullopt), stored);
    EXPECT_TRUE(statementsStartingWith(QStringLiteral("UPDATE")).empty());
    EXPECT_TRUE(index.calls().isEmpty());
}

TEST_F(NativeLibraryServiceTest, UpdatingAMissingPaperFailsAfterTheUpdate)
{
    forgetStatements();
    try {
        library.updatePaper(QStringLiteral("missing"), QStringLiteral("T"), std::nullopt, std::nullopt);
        ADD_FAILURE() << "expected an error";
    } catch (const Error &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("NativeLibraryService"));
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.description(), QStringLiteral("Paper not found after update"));
    }
    // An UPDATE that matches no row succeeds in SQL. The absence shows up when the paper is read
    // back, hence one statement and then the error.
    EXPECT_EQ(statementsStartingWith(QStringLiteral("UPDATE")).size(), 1u);
    EXPECT_TRUE(index.calls().isEmpty());

    try {
        // The same error arises without any UPDATE, because reading the paper is common to both
        // ways.
        library.updatePaper(QStringLiteral("missing"), std::nullopt, std::nullopt, std::nullopt);
        ADD_FAILURE() << "expected an error";
    } catch (const Error &error) {
        EXPECT_EQ(error.code(), 1);
    }
}

TEST_F(NativeLibraryServiceTest, UpdatingTheFilepath)
{
    insert({QStringLiteral("a")});
    const Paper moved = library.updateFilepath(QStringLiteral("a"), QStringLiteral("/moved/a.pdf"));
    EXPECT_EQ(moved.filepath, QStringLiteral("/moved/a.pdf"));
    EXPECT_EQ(library.fetchPaper(QStringLiteral("a"))->filepath, QStringLiteral("/moved/a.pdf"));
    // A changed path is not passed to the index, in contrast to a changed year or tag.
    EXPECT_TRUE(index.calls().isEmpty());

    try {
        library.updateFilepath(QStringLiteral("missing"), QStringLiteral("/x.pdf"));
        ADD_FAILURE() << "expected an error";
    } catch (const Error &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("NativeLibraryService"));
        // Differs from code 1 of updatePaper, so a caller can tell which of the two updates found
        // no paper.
        EXPECT_EQ(error.code(), 2);
        EXPECT_EQ(error.description(), QStringLiteral("Paper not found after filepath update"));
    }
}

TEST_F(NativeLibraryServiceTest, DeletingRemovesThePaperAndEverythingThatHangsOnIt)
{
    QDir().mkpath(folder.path() + QStringLiteral("/covers"));
    const QString cover = folder.path() + QStringLiteral("/covers/a.jpg");
    const QString pdf = folder.scratch() + QStringLiteral("/a.pdf");
    // Both files really exist beforehand; otherwise the check that the cover is gone would prove
    // nothing.
    for (const QString &path : {cover, pdf}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    insert({.id = QStringLiteral("a"), .filepath = pdf, .coverPath = cover});
    // A second paper with the same tag and a chunk of its own shows that the deletion stays within
    // the first.
    insert({QStringLiteral("b")});
    tag(QStringLiteral("a"), QStringLiteral("t"));
    tag(QStringLiteral("b"), QStringLiteral("t"));
    db.execute(QStringLiteral("INSERT INTO bookmarks (id, paper_id, text, page, label, created_at) "
                              "VALUES ('m1', 'a', 'passage', 1, '', '2024-01-01T00:00:00Z')"));
    // FTS5 tables are virtual and cannot carry foreign keys, so chunks do not disappear along with
    // the paper row and must be deleted explicitly.
    db.insertFTSRows(QStringLiteral("a"), {{QStringLiteral("chunk one"), 1}, {QStringLiteral("chunk two"), 2}});
    db.insertFTSRows(QStringLiteral("b"), {{QStringLiteral("other"), 1}});

    library.deletePaper(QStringLiteral("a"));

    auto count = [&](const QString &sql) {
        // COUNT gives exactly one row, so front() is valid. The fallback of -1 keeps an unreadable
        // count from passing for zero.
        return rowInteger(db.query(sql).front(), QStringLiteral("n")).value_or(-1);
    };
    EXPECT_FALSE(library.fetchPaper(QStringLiteral("a")).has_value());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM tags WHERE paper_id = 'a'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM bookmarks")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM fts_papers WHERE paper_id = 'a'")), 0);
    // The one chunk left belongs to b.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM fts_papers")), 1);
    EXPECT_EQ(library.fetchPaper(QStringLiteral("b"))->tags, QStringList{QStringLiteral("t")});
    EXPECT_FALSE(QFile::exists(cover));
    EXPECT_TRUE(QFile::exists(pdf)); // the PDF itself is never touched
    EXPECT_EQ(index.deletedIdentifiers(), QStringList{QStringLiteral("a")});
}

TEST_F(NativeLibraryServiceTest, DeletingAMissingPaperRunsOnlyThePaperDeleteAndRemovesTheItem)
{
    forgetStatements();
    library.deletePaper(QStringLiteral("missing"));
    // The paper row, then its chunks: a missing paper has no chunk range, so nothing more.
    EXPECT_EQ(statementsStartingWith(QStringLiteral("DELETE")).size(), 1u);
    // The item is removed from the index even though no row was found, which also clears an entry
    // the database no longer knows.
    EXPECT_EQ(index.deletedIdentifiers(), QStringList{QStringLiteral("missing")});
    EXPECT_TRUE(index.indexedItems().isEmpty());
}

// Bookmarks

TEST_F(NativeLibraryServiceTest, BookmarksByPageThenCreationTime)
{
    insert({QStringLiteral("a")});
    insert({QStringLiteral("b")});
    // Stored out of order, with two bookmarks on page 2 so that the creation time has to decide
    // between them.
    const char *rows[] = {
        "('late', 'a', 'p2 later', 2, 'L', '2024-03-01T00:00:00Z')",
        "('early', 'a', 'p2 earlier', 2, NULL, '2024-01-01T00:00:00Z')",
        "('first', 'a', 'p1', 1, '', '2024-06-01T00:00:00Z')",
        "('nopage', 'a', 'no page', NULL, '', '2024-01-01T00:00:00Z')",
        "('other', 'b', 'other paper', 1, '', '2024-01-01T00:00:00Z')",
    };
    for (const char *values : rows) {
        db.execute(QStringLiteral("INSERT INTO bookmarks (id, paper_id, text, page, label, created_at) VALUES ")
                   + QLatin1String(values));
    }
    const QList<Bookmark> bookmarks = library.fetchBookmarks(QStringLiteral("a"));
    // Of five rows, one belongs to the other paper and one has no page and is left out. The rest
    // come as first (page 1), then early and late (page 2, January before March).
    ASSERT_EQ(bookmarks.size(), 3);
    EXPECT_EQ(bookmarks[0].id, QStringLiteral("first"));
    EXPECT_EQ(bookmarks[1].id, QStringLiteral("early"));
    EXPECT_EQ(bookmarks[1].label, QString()); // a NULL label reads as empty
    EXPECT_EQ(bookmarks[2], (Bookmark{QStringLiteral("late"), QStringLiteral("a"), QStringLiteral("p2 later"), 2,
                                      QStringLiteral("L"), QStringLiteral("2024-03-01T00:00:00Z")}));

    library.deleteBookmark(QStringLiteral("early"));
    EXPECT_EQ(library.fetchBookmarks(QStringLiteral("a")).size(), 2);
    EXPECT_EQ(library.fetchBookmarks(QStringLiteral("b")).size(), 1);
}

// Failures

TEST(NativeLibraryServiceClosedDatabaseTest, DatabaseErrorsArePassedOnUnchanged)
{
    // Uses its own objects, because the fixture's database is already open by the time a test body
    // runs.
    const TempDataFolder folder;
    // Has to come before the database is built, which then finds its place taken.
    ASSERT_TRUE(folder.blockWithAFile());
    ::testing::internal::CaptureStdout();
    // The constructor must not throw here; the failure is reported by each later call instead.
    // Whatever it prints is captured and dropped.
    DatabaseManager db(folder.path());
    ::testing::internal::GetCapturedStdout();
    RecordingSearchIndex index;
    const CoreSpotlightIndexer spotlight(index);
    const NativeLibraryService library(db, spotlight);

    // Covers a list, a batched read, a deletion and an update, so reading and writing are both
    // held to the same rule.
    for (const auto &operation : std::vector<std::function<void()>>{
             [&] { library.fetchPapers(); },
             [&] { library.fetchPapersByIds({QStringLiteral("a")}); },
             [&] { library.deletePaper(QStringLiteral("a")); },
             [&] { library.updatePaper(QStringLiteral("a"), QStringLiteral("T"), std::nullopt, std::nullopt); },
         }) {
        try {
            operation();
            ADD_FAILURE() << "expected an error";
        } catch (const Error &error) {
            // The domain is the database's and not the service's, which shows that the error was
            // not wrapped or replaced on the way.
            EXPECT_EQ(error.domain(), QStringLiteral("DatabaseManager"));
            EXPECT_EQ(error.code(), -1);
        }
    }
    EXPECT_TRUE(index.calls().isEmpty()); // a failed removal never reaches the mirror
}

} // namespace
