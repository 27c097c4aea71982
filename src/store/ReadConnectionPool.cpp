#include "store/ReadConnectionPool.h"

#include "store/DatabaseError.h"

#include <QFile>

#include <sqlite3.h>

namespace quarrylume {

ReadConnectionPool::ReadConnectionPool(QString path) : m_path(std::move(path)) {}

ReadConnectionPool::Lease::~Lease()
{
    // A caller stopped inside a transaction must not hand it on.
    if (!sqlite3_get_autocommit(m_db.get()))
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    m_pool.giveBack(std::move(m_db));
}

ReadConnectionPool::Lease ReadConnectionPool::take()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            SqliteConnection db = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(db));
        }
    }
    return Lease(*this, open());
}

SqliteConnection ReadConnectionPool::open() const
{
    sqlite3 *raw = nullptr;
    const int result = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqliteConnection db(raw);
    if (result != SQLITE_OK)
        throw raw ? connectionError(raw) : databaseNotOpenError();
    // As the library connection: the same wait for a lock and the same page cache.
    sqlite3_busy_timeout(db.get(), 5000);
    sqlite3_exec(db.get(), "PRAGMA cache_size=10000;", nullptr, nullptr, nullptr);
    return db;
}

void ReadConnectionPool::giveBack(SqliteConnection db)
{
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(db));
}

} // namespace quarrylume
