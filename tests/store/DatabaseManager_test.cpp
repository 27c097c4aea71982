/*
 * Runs the database manager against real SQLite files in temporary folders and checks what it
 * leaves in the file and what it reports to callers. Some tests first prepare a file through a
 * plain SQLite connection, as another program or an earlier library would, and then open it with
 * the manager. The small query helpers read results back through the manager itself. The cases go
 * from opening, waiting for locks and migrating, through statement errors and value binding, to
 * tags, transactions and threads. The last ones cover separate read connections and their
 * cancellation.
 */
#include "store/DatabaseManager.h"

#include "model/Error.h"

#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace quarrylume;
using quarrylume::testing::TempDataFolder;

namespace {

// Runs SQL on a file with a plain connection of its own, outside the manager.
void runRaw(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    // SQLite allocated the message, so SQLite must free it. After a success it is null, which
    // sqlite3_free accepts.
    sqlite3_free(message);
    sqlite3_close(db);
}

// The statement must name its result column v. No row, or no integer in v, gives -1, which a COUNT
// can't return, so a missing result is not mistaken for zero.
qint64 scalar(DatabaseManager &db, const QString &sql, const SqlParams &params = {})
{
    const SqlRows rows = db.query(sql, params);
    return rows.empty() ? -1 : rowInteger(rows.front(), QStringLiteral("v")).value_or(-1);
}

// sqlite_master lists tables and indexes alike, so the one check serves for both.
bool hasObject(DatabaseManager &db, const QString &name)
{
    return scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM sqlite_master WHERE name = ?"), {name}) == 1;
}

bool hasColumn(DatabaseManager &db, const QString &table, const QString &column)
{
    for (const SqlRow &row : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        if (rowText(row, QStringLiteral("name")) == column)
            return true;
    }
    return false;
}

// Title and path derive from the id, as in "T p1" and "/p/p1". Inserting the same id twice
// violates a constraint, which one test uses.
void insertPaper(DatabaseManager &db, const QString &id)
{
    db.execute(QStringLiteral("INSERT INTO papers (id, title, filepath) VALUES (?, ?, ?)"),
               {id, QStringLiteral("T ") + id, QStringLiteral("/p/") + id});
}

// Sorted by name, so expectations don't depend on the order in which tags were stored.
QStringList tagsOf(DatabaseManager &db, const QString &paperId)
{
    QStringList tags;
    for (const SqlRow &row : db.query(QStringLiteral("SELECT tag FROM tags WHERE paper_id = ? ORDER BY tag"), {paperId}))
        tags << rowText(row, QStringLiteral("tag")).value_or(QString());
    return tags;
}

// Reads the table of known tag names, which is separate from the tags attached to papers. Renaming
// and deleting have to keep both in step.
QStringList definitions(DatabaseManager &db)
{
    QStringList names;
    for (const SqlRow &row : db.query(QStringLiteral("SELECT name FROM tag_definitions ORDER BY name")))
        names << rowText(row, QStringLiteral("name")).value_or(QString());
    return names;
}

// Another connection (another Quarrylume, a backup tool) holding the write lock.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const QString &file)
    {
        // The holder may run before any manager has created the folder, and SQLite would not
        // create it.
        QDir().mkpath(QFileInfo(file).path());
        EXPECT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &m_db), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first
        // write, and the lock would not be held yet when the constructor returns.
        EXPECT_EQ(sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(m_db);
    }
    ~WriteLockHolder() { release(); }
    // May be called early and again by the destructor: the pointer is cleared after closing, so
    // the second call does nothing.
    void release()
    {
        if (!m_db)
            return;
        sqlite3_exec(m_db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3 *m_db = nullptr;
};

// A library written before chunk ranges existed: one paper with two chunks.
void makeLibraryWithoutChunkRanges(const QString &folder)
{
    {
        // The inner scope closes the manager before the raw connection drops the table.
        DatabaseManager db(folder);
        insertPaper(db, QStringLiteral("p1"));
        db.insertFTSRows(QStringLiteral("p1"), {{QStringLiteral("first chunk"), 1}, {QStringLiteral("second"), 2}});
    }
    // The two chunks stay behind without a recorded range, so the next opening has to fill the
    // table from the rows it finds.
    runRaw(folder + QStringLiteral("/library.db"), "DROP TABLE chunk_ranges;");
}

} // namespace

TEST(DatabaseManagerTest, OpeningWaitsForAnotherConnectionsWriteLockAndCompletesTheSchema)
{
    for (const bool earlierLibrary : {false, true}) {
        SCOPED_TRACE(earlierLibrary ? "library without chunk ranges" : "new library");
        TempDataFolder folder;
        if (earlierLibrary)
            makeLibraryWithoutChunkRanges(folder.path());
        // Tells the main thread that the lock is really taken. Without it the manager could open
        // first and never have to wait.
        std::atomic<bool> held = false;
        std::thread other([&] {
            // The holder's destructor releases the lock when the thread function ends, after the
            // pause.
            WriteLockHolder holder(folder.path() + QStringLiteral("/library.db"));
            held = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // well inside the busy timeout
        });
        while (!held)
            std::this_thread::yield();

        DatabaseManager db(folder.path());
        // Joined before the first ASSERT, because leaving the test with a joinable thread would
        // terminate the program.
        other.join();
        ASSERT_TRUE(db.isOpen());
        for (const char *name : {"papers", "tags", "tag_definitions", "bookmarks", "fts_papers", "chunk_ranges"})
            EXPECT_TRUE(hasObject(db, QString::fromLatin1(name))) << name;
        // There is one range per paper, not per chunk: p1 has two chunks and one row, while a new
        // library has none.
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM chunk_ranges")), earlierLibrary ? 1 : 0);
    }
}

TEST(DatabaseManagerTest, SchemaThatCannotBeCompletedFailsTheOpen)
{
    TempDataFolder folder;
    makeLibraryWithoutChunkRanges(folder.path());
    // This lock is held by the test's own thread until release is called, so the opening below
    // can't succeed by waiting.
    WriteLockHolder holder(folder.path() + QStringLiteral("/library.db"));

    ::testing::internal::CaptureStdout();
    DatabaseManager locked(folder.path()); // waits out the busy timeout
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(locked.isOpen());
    // The whole output is compared, so a second message would fail the test too.
    EXPECT_EQ(output,
              "DatabaseManager: Error opening database: The library's tables could not be created: database is locked\n");
    EXPECT_THROW(locked.query(QStringLiteral("SELECT 1")), Error);

    holder.release();
    // A failed opening must not spoil the file: once the lock is gone, a new manager completes the
    // tables and fills in the range for p1.
    DatabaseManager db(folder.path());
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM chunk_ranges")), 1);
}

TEST(DatabaseManagerTest, NewFolderGetsCurrentSchemaAndSettings)
{
    TempDataFolder folder;
    DatabaseManager db(folder.path());
    ASSERT_TRUE(db.isOpen());
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("/library.db")));
    EXPECT_EQ(db.dbPath(), folder.path() + QStringLiteral("/library.db"));
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT user_version AS v FROM pragma_user_version")), 9);
    for (const char *name : {"papers", "tags", "tag_definitions", "bookmarks", "fts_papers", "idx_papers_content_hash"})
        EXPECT_TRUE(hasObject(db, QString::fromLatin1(name))) << name;
    EXPECT_TRUE(hasColumn(db, QStringLiteral("papers"), QStringLiteral("content_hash")));
    // Foreign keys, cache size and synchronous belong to a connection and aren't stored in the
    // file, so they have to be read through the manager. Another connection would show its own
    // values.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT foreign_keys AS v FROM pragma_foreign_keys")), 1);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT cache_size AS v FROM pragma_cache_size")), 10000);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT synchronous AS v FROM pragma_synchronous")), 1);
    const SqlRows mode = db.query(QStringLiteral("PRAGMA journal_mode"));
    ASSERT_FALSE(mode.empty());
    EXPECT_EQ(rowText(mode.front(), QStringLiteral("journal_mode")), QStringLiteral("wal"));
}

TEST(DatabaseManagerTest, OlderVersionsMigrate)
{
    // For each starting version, says whether the old chunks table must go and whether papers must
    // gain content_hash.
    struct Case {
        int version;
        bool chunksDropped;
        bool contentHashAdded;
    };
    // Versions below 8 lose the chunks table, and those below 9 gain the column. Version 9 doesn't
    // gain it although this file lacks it, which shows that the stored number decides and not the
    // columns found. Version 12 stands for a file from a newer program.
    for (const Case c : {Case{0, true, true}, Case{6, true, true}, Case{7, true, true}, Case{8, false, true},
                         Case{9, false, false}, Case{12, false, false}}) {
        SCOPED_TRACE(c.version);
        TempDataFolder folder;
        QDir().mkpath(folder.path());
        const QString file = folder.path() + QStringLiteral("/library.db");
        runRaw(file, QStringLiteral("CREATE TABLE papers (id TEXT PRIMARY KEY, title TEXT, authors TEXT, year INTEGER, "
                                    "filepath TEXT, cover_path TEXT, date_indexed TEXT, page_count INTEGER, "
                                    "chunk_count INTEGER DEFAULT 0);"
                                    "CREATE TABLE chunks (x); INSERT INTO papers (id, title) VALUES ('a', 'kept');"
                                    "PRAGMA user_version = %1;")
                         .arg(c.version)
                         .toUtf8()
                         .constData());
        DatabaseManager db(folder.path());
        EXPECT_EQ(hasObject(db, QStringLiteral("chunks")), !c.chunksDropped);
        EXPECT_EQ(hasColumn(db, QStringLiteral("papers"), QStringLiteral("content_hash")), c.contentHashAdded);
        EXPECT_TRUE(hasObject(db, QStringLiteral("tag_definitions")));
        // The number only ever rises: 6 becomes 9, while 12 stays 12 and is not lowered.
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT user_version AS v FROM pragma_user_version")), std::max(9, c.version));
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM papers")), 1);
    }
}

TEST(DatabaseManagerTest, UnopenableFileFailsEveryOperationWithCodeMinusOne)
{
    TempDataFolder folder;
    ASSERT_TRUE(folder.blockWithAFile());

    ::testing::internal::CaptureStdout();
    DatabaseManager db(folder.path());
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(db.isOpen());
    // rfind with position 0 finds a match only at the very start, so this checks the prefix.
    EXPECT_EQ(output.rfind("DatabaseManager: Error opening database: ", 0), 0u) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1);

    // Covers plain statements, chunk and tag changes, transactions and read connections, so that
    // none of these routes gets past the closed state.
    const std::vector<std::function<void()>> operations = {
        [&] { db.execute(QStringLiteral("SELECT 1")); },
        [&] { db.query(QStringLiteral("SELECT 1")); },
        [&] { db.insertFTSRows(QStringLiteral("p"), {{QStringLiteral("x"), 1}}); },
        [&] { db.setTags(QStringLiteral("p"), {QStringLiteral("a")}); },
        [&] { db.renameTag(QStringLiteral("a"), QStringLiteral("b")); },
        [&] { db.deleteTag(QStringLiteral("a")); },
        [&] { db.inTransaction([](const DatabaseTurn &) {}); },
        [&] { db.onReadConnection({}, [](const DatabaseTurn &turn) { return turn.query(QStringLiteral("SELECT 1")); }); },
    };
    for (const auto &operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "operation succeeded on a closed database";
        } catch (const Error &error) {
            EXPECT_EQ(error.domain(), QStringLiteral("DatabaseManager"));
            // SQLite's own result codes are not negative, so -1 can't be confused with an error
            // from a statement.
            EXPECT_EQ(error.code(), -1);
            EXPECT_EQ(error.description(), QStringLiteral("The library database could not be opened."));
        }
    }
}

TEST(DatabaseManagerTest, ExecuteAndQueryReportFailuresDifferently)
{
    TempDataFolder folder;
    DatabaseManager db(folder.path());
    // Gives the MATCH statements a row to find, so an empty result below comes from the rejected
    // expression and not from an empty table.
    db.insertFTSRows(QStringLiteral("p"), {{QStringLiteral("graph neural networks"), 1}});

    const QString match = QStringLiteral("SELECT paper_id FROM fts_papers WHERE fts_papers MATCH ?");
    EXPECT_TRUE(db.query(match, {QStringLiteral("NOT graph")}).empty()); // FTS5 syntax error: no rows, no error
    EXPECT_EQ(db.query(match, {QStringLiteral("graph*")}).size(), 1u);
    try {
        // The same statement and value that query answered with no rows must throw here.
        db.execute(match, {QStringLiteral("NOT graph")});
        ADD_FAILURE() << "execute accepted a rejected MATCH";
    } catch (const Error &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("DatabaseManager"));
        EXPECT_EQ(error.code(), SQLITE_ERROR);
        EXPECT_TRUE(error.description().contains(QStringLiteral("syntax error"))) << error.description().toStdString();
    }
    EXPECT_THROW(db.execute(QStringLiteral("SELECT 1")), Error); // a row is a failure for execute
    EXPECT_THROW(db.query(QStringLiteral("SELEKT 1")), Error); // prepare failures are errors for both

    insertPaper(db, QStringLiteral("a"));
    try {
        insertPaper(db, QStringLiteral("a"));
        ADD_FAILURE();
    } catch (const Error &error) {
        // An extended code keeps the primary one in its low byte: 1555 for a primary key clash
        // gives 19, which is SQLITE_CONSTRAINT.
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT); // primary code, not the extended one
    }
}

TEST(DatabaseManagerTest, ValuesBindAndReadByKind)
{
    TempDataFolder folder;
    DatabaseManager db(folder.path());
    // Each column tests one kind of value: text with a NUL inside, an integer too large for 32
    // bits, a real, a blob starting with a zero byte, NULL and an empty blob. The last two columns
    // share a name.
    const SqlRows rows = db.query(QStringLiteral("SELECT ? AS t, ? AS i, ? AS d, ? AS b, ? AS n, ? AS e, 1 AS x, 2 AS x"),
                                  {QStringLiteral("caf\u00e9\0tail"), qint64(1) << 40, 2.5,
                                   QByteArray("\x00\x01", 2), SqlValue(), QByteArray()});
    ASSERT_EQ(rows.size(), 1u);
    const SqlRow &row = rows.front();
    EXPECT_EQ(rowText(row, QStringLiteral("t")), QStringLiteral("caf\u00e9")); // up to the first NUL
    EXPECT_EQ(rowInteger(row, QStringLiteral("i")), qint64(1) << 40);
    EXPECT_EQ(rowDouble(row, QStringLiteral("d")), 2.5);
    EXPECT_EQ(std::get<QByteArray>(row.value(QStringLiteral("b"))), QByteArray("\x00\x01", 2));
    EXPECT_FALSE(row.contains(QStringLiteral("n"))); // NULL has no entry
    // An empty blob is a value, unlike NULL, so it reads back as an empty byte array.
    EXPECT_EQ(std::get<QByteArray>(row.value(QStringLiteral("e"))), QByteArray());
    EXPECT_EQ(rowInteger(row, QStringLiteral("x")), 2); // the later column wins
}

TEST(DatabaseManagerTest, TagOperations)
{
    TempDataFolder folder;
    DatabaseManager db(folder.path());
    for (const char *id : {"p1", "p2"})
        insertPaper(db, QString::fromLatin1(id));

    // Both spellings of A are trimmed to the same name and stored once.
    db.setTags(QStringLiteral("p1"), {QStringLiteral(" A"), QStringLiteral("A\t"), QStringLiteral("B")});
    EXPECT_EQ(tagsOf(db, QStringLiteral("p1")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    db.setTags(QStringLiteral("p2"), {QStringLiteral("A")});
    // Added by hand because setTags attaches tags without defining them: B is in use below, yet
    // the definitions list only A.
    db.execute(QStringLiteral("INSERT INTO tag_definitions (name) VALUES ('A')"));

    // After trimming, the new name equals the old one, so nothing may change. If this ran as an
    // ordinary rename, the tag could be deleted as its own duplicate.
    db.renameTag(QStringLiteral("A"), QStringLiteral("  A "));
    // A name of blanks only is empty after trimming, and the rename is ignored without an error.
    db.renameTag(QStringLiteral("A"), QStringLiteral(" \t"));
    EXPECT_EQ(tagsOf(db, QStringLiteral("p1")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(definitions(db), QStringList{QStringLiteral("A")});

    // p1 carries both tags and must end with a single B, while p2 carries only A and has it
    // replaced. The definition of A gives way to one for B.
    db.renameTag(QStringLiteral("A"), QStringLiteral(" B ")); // merges into B
    EXPECT_EQ(tagsOf(db, QStringLiteral("p1")), QStringList{QStringLiteral("B")});
    EXPECT_EQ(tagsOf(db, QStringLiteral("p2")), QStringList{QStringLiteral("B")});
    EXPECT_EQ(definitions(db), QStringList{QStringLiteral("B")});

    // Removes the tag from the papers and from the definitions.
    db.deleteTag(QStringLiteral("B"));
    EXPECT_TRUE(tagsOf(db, QStringLiteral("p1")).isEmpty());
    EXPECT_TRUE(definitions(db).isEmpty());
}

TEST(DatabaseManagerTest, FailedRenameLeavesBothTagTablesAsTheyWere)
{
    TempDataFolder folder;
    DatabaseManager db(folder.path());
    insertPaper(db, QStringLiteral("p1"));
    db.setTags(QStringLiteral("p1"), {QStringLiteral("A")});
    db.execute(QStringLiteral("INSERT INTO tag_definitions (name) VALUES ('A')"));
    // The trigger makes SQLite refuse to delete the definition of A, which forces the rename to
    // fail at that step.
    db.execute(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON tag_definitions WHEN old.name = 'A' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    try {
        db.renameTag(QStringLiteral("A"), QStringLiteral("C"));
        ADD_FAILURE() << "rename succeeded";
    } catch (const Error &error) {
        // The text given to RAISE reaches the caller as the error's description.
        EXPECT_EQ(error.description(), QStringLiteral("refused"));
    }
    // Neither a leftover C nor a missing A may remain, so whatever the rename had done before the
    // refusal must be undone.
    EXPECT_EQ(definitions(db), QStringList{QStringLiteral("A")});
    EXPECT_EQ(tagsOf(db, QStringLiteral("p1")), QStringList{QStringLiteral("A")});
    // SQLite rejects BEGIN inside an open transaction, so this statement would throw if the failed
    // rename had left one behind.
    db.execute(QStringLiteral("BEGIN TRANSACTION")); // no transaction was left open
    db.execute(QStringLiteral("ROLLBACK"));
}

TEST(DatabaseManagerTest, DeletingPaperCascadesToTagsAndBookmarksOnly)
{
    TempDataFolder folder;
    DatabaseManager db(folder.path());
    insertPaper(db, QStringLiteral("p1"));
    db.setTags(QStringLiteral("p1"), {QStringLiteral("A")});
    db.execute(QStringLiteral("INSERT INTO bookmarks (id, paper_id, text, page, label, created_at) VALUES ('b', 'p1', 't', 1, '', '')"));
    db.insertFTSRows(QStringLiteral("p1"), {{QStringLiteral("one"), 1}, {QStringLiteral("two"), 2}});

    // Deletes the row in papers only. Tags and bookmarks follow through their foreign keys, which
    // works because the manager switches enforcement on.
    db.execute(QStringLiteral("DELETE FROM papers WHERE id = ?"), {QStringLiteral("p1")});
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM tags")), 0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM bookmarks")), 0);
    // A full-text table can't carry a foreign key, so both chunks remain. Code that removes a
    // paper has to delete its chunks separately.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM fts_papers")), 2);
}

TEST(DatabaseManagerTest, FailingStatementRollsBackTheWholeTransaction)
{
    TempDataFolder folder;
    DatabaseManager db(folder.path());
    // The first two statements succeed and the third repeats the id x. The error must leave
    // inTransaction after the rollback, not be swallowed there.
    EXPECT_THROW(db.inTransaction([](const DatabaseTurn &turn) {
        turn.execute(QStringLiteral("INSERT INTO papers (id, title, filepath) VALUES ('x', 't', '/x')"));
        turn.insertFTSRows(QStringLiteral("x"), {{QStringLiteral("chunk"), 1}});
        turn.execute(QStringLiteral("INSERT INTO papers (id, title, filepath) VALUES ('x', 't', '/x')")); // constraint
    }),
                 Error);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM papers")), 0);
    // The full-text rows belong to the same transaction and disappear with the paper.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM fts_papers")), 0);
}

TEST(DatabaseManagerTest, StatementsFromOtherThreadsNeverLandInsideATransaction)
{
    TempDataFolder folder;
    DatabaseManager db(folder.path());
    constexpr int writers = 4;
    constexpr int statementsPerWriter = 25;
    std::atomic<bool> begun{false};

    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // The writer's number is captured by value, since the loop changes w while the threads
        // run.
        threads.emplace_back([&, w] {
            // Writers hold back until the transaction is open, so that their statements compete
            // with it.
            while (!begun)
                std::this_thread::yield();
            for (int i = 0; i < statementsPerWriter; ++i)
                db.execute(QStringLiteral("INSERT INTO tag_definitions (name) VALUES (?)"),
                           {QStringLiteral("w%1-%2").arg(w).arg(i)});
        });
    }
    // The transaction holds its turn while the writers try to get in, then fails.
    EXPECT_THROW(db.inTransaction([&](const DatabaseTurn &turn) {
        turn.execute(QStringLiteral("INSERT INTO tag_definitions (name) VALUES ('inside')"));
        begun = true;
        // Gives the writers time to try while the transaction is open. If one of their inserts got
        // in, the rollback would remove it and the count would fall below 4 * 25 = 100.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Repeating the name violates a constraint, which makes the transaction fail after the
        // writers have had their chance.
        turn.execute(QStringLiteral("INSERT INTO tag_definitions (name) VALUES ('inside')"));
    }),
                 Error);
    for (std::thread &thread : threads)
        thread.join();

    // Every writer statement survived the rollback, so none ran inside it.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM tag_definitions")), writers * statementsPerWriter);
    // The first insert succeeded inside the transaction, so its absence shows that the rollback
    // took place.
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM tag_definitions WHERE name = 'inside'")), 0);
}

TEST(DatabaseManagerTest, ReadConnectionsSeeCommittedRowsAndWriteNothing)
{
    TempDataFolder folder;
    DatabaseManager db(folder.path());
    insertPaper(db, QStringLiteral("p1"));
    const auto countPapers = [](const DatabaseTurn &turn) {
        return turn.query(QStringLiteral("SELECT COUNT(*) AS v FROM papers"));
    };
    // The empty stop token never asks for a stop. The paper was committed on the writing
    // connection and must be visible on this one.
    EXPECT_EQ(rowInteger(db.onReadConnection({}, countPapers).front(), QStringLiteral("v")), 1);
    try {
        db.onReadConnection({}, [](const DatabaseTurn &turn) {
            turn.execute(QStringLiteral("DELETE FROM papers"));
            // Only gives the callback a result type, as the statement before it throws.
            return 0;
        });
        ADD_FAILURE() << "a read connection wrote";
    } catch (const Error &error) {
        // SQLite itself refuses the write because the connection is read-only, so the protection
        // doesn't depend on what the callback runs.
        EXPECT_EQ(error.code(), SQLITE_READONLY);
    }
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM papers")), 1);
}

TEST(DatabaseManagerTest, WritesGoOnWhileAReadRunsUntilItsStopEndsItCancelled)
{
    TempDataFolder folder;
    DatabaseManager db(folder.path());
    // The recursion has no end condition, so the count never finishes and only an interruption can
    // end the statement.
    const QString endless = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) AS v FROM c");
    std::promise<void> started;
    // The observer sees other statements as well, and a promise can be fulfilled only once, so it
    // reacts to the endless query alone.
    db.setStatementObserver([&](const QString &sql, const SqlParams &) {
        if (sql == endless)
            started.set_value();
    });
    std::stop_source stop;
    // The async policy forces a thread of its own. A deferred task would not start before get, and
    // the wait below would never end.
    auto reading = std::async(std::launch::async, [&] {
        return db.onReadConnection(stop.get_token(), [&](const DatabaseTurn &turn) { return turn.query(endless); });
    });
    // Waits until the read has reached its statement, so the writes below really overlap it.
    started.get_future().wait();

    insertPaper(db, QStringLiteral("written"));
    db.renameTag(QStringLiteral("a"), QStringLiteral("b")); // a transaction too
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) AS v FROM papers")), 1);
    // A wait of zero seconds only asks for the state: timeout means that the read is still running
    // after both writes.
    EXPECT_EQ(reading.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    stop.request_stop();
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // get rethrows what the reading thread threw. A stop surfaces as Cancelled and not as a
    // database error, so callers can tell the two apart.
    EXPECT_THROW(reading.get(), Cancelled);
    // The observer refers to local variables that are destroyed before the manager, so it is
    // removed while they still exist.
    db.setStatementObserver({});
}
