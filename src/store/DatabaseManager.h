#pragma once

#include "store/DatabaseTurn.h"
#include "store/SqliteHandles.h"

#include <QString>

#include <functional>
#include <mutex>
#include <utility>

namespace quarrylume {

// Owns the one SQLite connection of the process to "library.db" and is its
// serial executor: every statement runs under one lock, one at a time. Opening
// configures the connection, migrates to the current schema version and
// creates the schema. Blocking; never call it from the GUI thread.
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
    void setStatementObserver(StatementObserver observer);

    // Runs `work(const DatabaseTurn &)` as one uninterrupted turn and returns its
    // result. Calls on the manager from inside `work` stay in the same turn.
    template <typename Work>
    decltype(auto) inOneTurn(Work &&work)
    {
        std::lock_guard lock(m_executor);
        const DatabaseTurn turn(m_db.get(), m_statementObserver ? &m_statementObserver : nullptr);
        return std::forward<Work>(work)(turn);
    }

    // A whole transaction as one turn (see DatabaseTurn::transaction).
    template <typename Body>
    void inTransaction(Body &&body)
    {
        inOneTurn([&](const DatabaseTurn &turn) { turn.transaction(std::forward<Body>(body)); });
    }

private:
    void open();

    QString m_dbPath;
    SqliteConnection m_db;
    std::recursive_mutex m_executor;
    StatementObserver m_statementObserver; // guarded by m_executor
};

} // namespace quarrylume
