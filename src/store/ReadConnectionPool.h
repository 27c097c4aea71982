#pragma once

#include "store/SqliteHandles.h"

#include <QString>

#include <mutex>
#include <vector>

namespace quarrylume {

// Read-only connections to the library file for statements that may run long
// (the full-text searches). The file is in WAL mode, so such a reader and the
// writer never wait for each other. A connection serves one caller at a time:
// one is opened whenever none is idle, and it is kept for the next caller.
class ReadConnectionPool {
public:
    // A connection held by one caller; it goes back to the pool with it.
    class Lease {
    public:
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;

        sqlite3 *get() const { return m_db.get(); }

    private:
        friend class ReadConnectionPool;
        Lease(ReadConnectionPool &pool, SqliteConnection db) : m_pool(pool), m_db(std::move(db)) {}

        ReadConnectionPool &m_pool;
        SqliteConnection m_db;
    };

    explicit ReadConnectionPool(QString path);
    ReadConnectionPool(const ReadConnectionPool &) = delete;
    ReadConnectionPool &operator=(const ReadConnectionPool &) = delete;

    // An idle connection, or a new one; throws the database's error when the
    // file cannot be opened for reading.
    Lease take();

private:
    SqliteConnection open() const;
    void giveBack(SqliteConnection db);

    QString m_path;
    std::mutex m_mutex;
    std::vector<SqliteConnection> m_idle; // guarded by m_mutex
};

} // namespace quarrylume
