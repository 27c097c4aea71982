#pragma once

#include "model/Error.h"
#include "store/DatabaseTurn.h"
#include "store/ReadConnectionPool.h"
#include "store/SqliteHandles.h"
#include "store/StatementInterrupt.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>

namespace quarrylume {

// Owns the one writing SQLite connection of the process to "library.db" and is
// its serial executor: every statement runs under one lock, one at a time.
// Opening configures the connection, migrates to the current schema version and
// creates the schema. The full-text searches alone run on read-only connections
// beside it (onReadConnection), so no writer waits for one. Blocking; never call
// it from the GUI thread.
class DatabaseManager {
public:
    static constexpr int SCHEMA_VERSION = 9;

    // `folderPath` is the application's data folder; it is created if missing.
    explicit DatabaseManager(const QString &folderPath);
    ~DatabaseManager();
    DatabaseManager(const DatabaseManager &) = delete;
    DatabaseManager &operator=(const DatabaseManager &) = delete;

    // The process-wide instance, in the application's data folder.
    static DatabaseManager &shared();

    const QString &dbPath() const { return m_dbPath; }
    bool isOpen() const { return m_db != nullptr; }

    // Each of these is one turn of the executor.
    void execute(const QString &sql, const SqlParams &params = {});
    SqlRows query(const QString &sql, const SqlParams &params = {});
    void insertFTSRows(const QString &paperId, const std::vector<FTSRow> &rows);
    void setTags(const QString &paperId, const QStringList &tags);
    void renameTag(const QString &oldName, const QString &newName);
    void deleteTag(const QString &name);

    // Called, inside the turn, with each statement as it is prepared and the
    // parameters it is bound to. For tests that look at the statements run.
    // Read turns run beside the executor, so it may be called on several
    // threads at once.
    void setStatementObserver(StatementObserver observer);

    // Runs `work(const DatabaseTurn &)` as one uninterrupted turn and returns its
    // result. Calls on the manager from inside `work` stay in the same turn.
    template <typename Work>
    decltype(auto) inOneTurn(Work &&work)
    {
        std::lock_guard lock(m_executor);
        const std::shared_ptr<const StatementObserver> observer = statementObserver();
        const DatabaseTurn turn(m_db.get(), observer.get());
        return std::forward<Work>(work)(turn);
    }

    // Runs `work(const DatabaseTurn &)` on a read-only connection of its own,
    // outside the serial executor, and returns its result: it sees the last
    // committed state and no writer waits for it. Once `stop` is requested the
    // statement running there is interrupted and Cancelled is thrown instead of
    // the result. Fails like the executor's turns while the library is not open.
    template <typename Work>
    auto onReadConnection(const std::stop_token &stop, Work &&work)
    {
        const ReadConnectionPool::Lease lease = takeReadConnection();
        const StatementInterrupt interrupt(lease.get(), stop);
        const std::shared_ptr<const StatementObserver> observer = statementObserver();
        const DatabaseTurn turn(lease.get(), observer.get());
        auto result = [&] {
            try {
                return std::forward<Work>(work)(turn);
            } catch (const Error &) {
                throwIfStopped(stop); // an interrupted statement fails
                throw;
            }
        }();
        throwIfStopped(stop);
        return result;
    }

    // A whole transaction as one turn (see DatabaseTurn::transaction).
    template <typename Body>
    void inTransaction(Body &&body)
    {
        inOneTurn([&](const DatabaseTurn &turn) { turn.transaction(std::forward<Body>(body)); });
    }

private:
    void open();
    std::shared_ptr<const StatementObserver> statementObserver() const;
    ReadConnectionPool::Lease takeReadConnection();
    static void throwIfStopped(const std::stop_token &stop);

    QString m_dbPath;
    SqliteConnection m_db;
    std::recursive_mutex m_executor;
    ReadConnectionPool m_readers;
    mutable std::mutex m_observerMutex;
    std::shared_ptr<const StatementObserver> m_statementObserver; // guarded by m_observerMutex
};

} // namespace quarrylume
