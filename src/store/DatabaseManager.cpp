/*
 * Opens the library and passes each statement operation to a DatabaseTurn while holding the
 * executor's lock. Opening works on a local handle that moves into m_db only once the schema is
 * complete, so a null m_db is the sign of a failed open, and statements then throw. Read
 * connections come from a separate pool, but only while m_db is set.
 */
#include "store/DatabaseManager.h"

#include "model/Console.h"
#include "model/DataFolder.h"
#include "store/DatabaseError.h"
#include "store/LibrarySchema.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace quarrylume {

DatabaseManager::DatabaseManager(const QString &folderPath)
    : m_dbPath(folderPath + QStringLiteral("/library.db")), m_readers(m_dbPath)
{
    QDir().mkpath(folderPath); // a failure shows as a failed open
    open();
}

DatabaseManager::~DatabaseManager() = default;

DatabaseManager &DatabaseManager::shared()
{
    static DatabaseManager instance(applicationDataFolder());
    return instance;
}

void DatabaseManager::open()
{
    sqlite3 *raw = nullptr;
    const int result = sqlite3_open(QFile::encodeName(m_dbPath).constData(), &raw);
    // Owned before the result is checked, because SQLite usually hands out a handle even when
    // opening fails, and that one must be closed too.
    SqliteConnection connection(raw);
    if (result != SQLITE_OK) {
        printLine(QStringLiteral("DatabaseManager: Error opening database: ")
                  + QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(result)));
        return; // the handle is closed as `connection` goes
    }
    // The order matters: the busy timeout must be set before anything waits for a lock, and
    // migration adds content_hash to an old papers table before the schema step indexes that
    // column.
    configureConnection(connection.get());
    migrateLibrary(connection.get());
    if (const std::optional<QString> failure = createLibrarySchema(connection.get())) {
        // Half a schema would fail later in ways no one sees; it is a failed open.
        printLine(QStringLiteral("DatabaseManager: Error opening database: The library's tables could not be "
                                 "created: ")
                  + *failure);
        return;
    }
    m_db = std::move(connection);
}

void DatabaseManager::execute(const QString &sql, const SqlParams &params)
{
    inOneTurn([&](const DatabaseTurn &turn) { turn.execute(sql, params); });
}

SqlRows DatabaseManager::query(const QString &sql, const SqlParams &params)
{
    return inOneTurn([&](const DatabaseTurn &turn) { return turn.query(sql, params); });
}

void DatabaseManager::insertFTSRows(const QString &paperId, const std::vector<FTSRow> &rows)
{
    inOneTurn([&](const DatabaseTurn &turn) { turn.insertFTSRows(paperId, rows); });
}

void DatabaseManager::setTags(const QString &paperId, const QStringList &tags)
{
    inOneTurn([&](const DatabaseTurn &turn) { turn.setTags(paperId, tags); });
}

void DatabaseManager::renameTag(const QString &oldName, const QString &newName)
{
    inOneTurn([&](const DatabaseTurn &turn) { turn.renameTag(oldName, newName); });
}

void DatabaseManager::deleteTag(const QString &name)
{
    inOneTurn([&](const DatabaseTurn &turn) { turn.deleteTag(name); });
}

void DatabaseManager::setStatementObserver(StatementObserver observer)
{
    // An empty function becomes a null pointer, so a turn needs to test only the pointer.
    std::shared_ptr<const StatementObserver> installed
        = observer ? std::make_shared<const StatementObserver>(std::move(observer)) : nullptr;
    std::lock_guard lock(m_observerMutex);
    m_statementObserver = std::move(installed);
}

std::shared_ptr<const StatementObserver> DatabaseManager::statementObserver() const
{
    std::lock_guard lock(m_observerMutex);
    // The returned copy keeps the observer alive for the whole turn, even if another thread
    // replaces it meanwhile.
    return m_statementObserver;
}

ReadConnectionPool::Lease DatabaseManager::takeReadConnection()
{
    if (!m_db)
        throw databaseNotOpenError();
    return m_readers.take();
}

void DatabaseManager::throwIfStopped(const std::stop_token &stop)
{
    // Needed after a normal return as well: query() ends its rows silently when a step is
    // interrupted, so a cut-off result would otherwise pass for a complete one.
    if (stop.stop_requested())
        throw Cancelled();
}

} // namespace quarrylume
