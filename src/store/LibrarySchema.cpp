#include "store/LibrarySchema.h"

#include "store/ChunkRanges.h"

#include <sqlite3.h>

namespace quarrylume {

namespace {

void runScript(sqlite3 *db, const char *sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Prepare, step once, finalise; nothing of the outcome is looked at.
void runOnce(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_step(statement);
    sqlite3_finalize(statement);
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

void createLibrarySchema(sqlite3 *db)
{
    runOnce(db, PAPERS_TABLE);
    runOnce(db, "CREATE INDEX IF NOT EXISTS idx_papers_content_hash ON papers(content_hash)");
    runOnce(db, "CREATE TABLE IF NOT EXISTS tags (paper_id TEXT, tag TEXT, PRIMARY KEY(paper_id, tag), "
                "FOREIGN KEY(paper_id) REFERENCES papers(id) ON DELETE CASCADE)");
    runOnce(db, "CREATE TABLE IF NOT EXISTS tag_definitions (name TEXT PRIMARY KEY)");
    runOnce(db, "CREATE TABLE IF NOT EXISTS bookmarks (id TEXT PRIMARY KEY, paper_id TEXT, text TEXT, page INTEGER, "
                "label TEXT, created_at TEXT, FOREIGN KEY(paper_id) REFERENCES papers(id) ON DELETE CASCADE)");
    runScript(db, "CREATE VIRTUAL TABLE IF NOT EXISTS fts_papers USING fts5(paper_id UNINDEXED, page_num UNINDEXED, "
                  "content, tokenize='unicode61');");
    createChunkRanges(db);
}

} // namespace quarrylume
