#include "store/LibrarySchema.h"

#include "store/ChunkRanges.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

namespace quarrylume {

namespace {

void runScript(sqlite3 *db, const char *sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs the whole script; the connection's message when it fails.
std::optional<QString> failureOf(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return std::nullopt;
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// A table or an index of that name.
bool schemaHas(sqlite3 *db, const char *name)
{
    sqlite3_stmt *statement = nullptr;
    bool exists = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE name = ?", -1, &statement,
                           nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
        exists = sqlite3_step(statement) == SQLITE_ROW;
    }
    sqlite3_finalize(statement);
    return exists;
}

// A file without a readable version counts as version 6 or less.
int schemaVersion(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    int version = 6;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

const char *const PAPERS_TABLE =
    "CREATE TABLE IF NOT EXISTS papers (\n"
    "    id TEXT PRIMARY KEY,\n"
    "    title TEXT,\n"
    "    authors TEXT,\n"
    "    year INTEGER,\n"
    "    filepath TEXT,\n"
    "    cover_path TEXT,\n"
    "    date_indexed TEXT,\n"
    "    page_count INTEGER,\n"
    "    chunk_count INTEGER DEFAULT 0,\n"
    "    content_hash TEXT\n"
    ")";
const char *const PAPERS_CONTENT_HASH_INDEX = "CREATE INDEX IF NOT EXISTS idx_papers_content_hash ON papers(content_hash)";
const char *const TAGS_TABLE = "CREATE TABLE IF NOT EXISTS tags (paper_id TEXT, tag TEXT, PRIMARY KEY(paper_id, tag), "
                               "FOREIGN KEY(paper_id) REFERENCES papers(id) ON DELETE CASCADE)";
const char *const TAG_DEFINITIONS_TABLE = "CREATE TABLE IF NOT EXISTS tag_definitions (name TEXT PRIMARY KEY)";
const char *const BOOKMARKS_TABLE =
    "CREATE TABLE IF NOT EXISTS bookmarks (id TEXT PRIMARY KEY, paper_id TEXT, text TEXT, page INTEGER, "
    "label TEXT, created_at TEXT, FOREIGN KEY(paper_id) REFERENCES papers(id) ON DELETE CASCADE)";
const char *const FTS_PAPERS_TABLE = "CREATE VIRTUAL TABLE IF NOT EXISTS fts_papers USING fts5(paper_id UNINDEXED, "
                                     "page_num UNINDEXED, content, tokenize='unicode61');";

} // namespace

void configureConnection(sqlite3 *db)
{
    sqlite3_busy_timeout(db, 5000);
    runScript(db, "PRAGMA journal_mode=WAL;");
    runScript(db, "PRAGMA synchronous=NORMAL;");
    runScript(db, "PRAGMA cache_size=10000;");
    runScript(db, "PRAGMA foreign_keys=ON;");
}

void migrateLibrary(sqlite3 *db)
{
    int version = schemaVersion(db);
    if (version <= 6) {
        runScript(db, "CREATE TABLE IF NOT EXISTS tag_definitions (name TEXT PRIMARY KEY);");
        runScript(db, "PRAGMA user_version = 7;");
        version = 7;
    }
    if (version == 7) {
        runScript(db, "DROP TABLE IF EXISTS chunks;");
        runScript(db, "VACUUM;");
        runScript(db, "PRAGMA user_version = 8;");
        version = 8;
    }
    if (version == 8) {
        // Fails harmlessly on a new file: the table is created with the column below.
        runScript(db, "ALTER TABLE papers ADD COLUMN content_hash TEXT;");
        runScript(db, "PRAGMA user_version = 9;");
    }
}

std::optional<QString> createLibrarySchema(sqlite3 *db)
{
    static const char *const tables[] = {"papers", "tags", "tag_definitions", "bookmarks", "fts_papers",
                                         CHUNK_RANGES_TABLE};
    const auto complete = [db] {
        return std::all_of(std::begin(tables), std::end(tables), [db](const char *name) { return schemaHas(db, name); });
    };
    if (complete() && schemaHas(db, "idx_papers_content_hash"))
        return std::nullopt; // nothing to write, so no lock to wait for
    const bool chunkRangesMissing = !schemaHas(db, CHUNK_RANGES_TABLE);

    // IMMEDIATE takes the write lock first, waiting as the busy timeout allows,
    // instead of failing halfway when a read has to become a write.
    if (const std::optional<QString> failure = failureOf(db, "BEGIN IMMEDIATE;"))
        return failure;
    // As before, a statement that fails is passed over (an index over a column
    // that an odd file lacks); what counts is that every table exists at the end.
    for (const char *statement : {PAPERS_TABLE, PAPERS_CONTENT_HASH_INDEX, TAGS_TABLE, TAG_DEFINITIONS_TABLE,
                                  BOOKMARKS_TABLE, FTS_PAPERS_TABLE})
        failureOf(db, statement);
    std::optional<QString> failure;
    if (chunkRangesMissing)
        failure = createChunkRanges(db);
    if (!failure)
        failure = failureOf(db, "COMMIT;");
    if (failure) {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        return failure;
    }
    if (!complete())
        return QStringLiteral("the library's tables are still missing after they were created");
    return std::nullopt;
}

} // namespace quarrylume
