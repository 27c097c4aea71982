/*
 * Gives SQLite connections and statements a single owner that closes or finalizes them. Statements
 * must go before their connection, because sqlite3_close refuses while one is still open.
 */
#pragma once

#include <sqlite3.h>

#include <memory>

namespace quarrylume {

struct SqliteCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct SqliteFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

} // namespace quarrylume
