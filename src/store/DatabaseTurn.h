#pragma once

#include "store/SqlValue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct sqlite3;

namespace quarrylume {

// One chunk row of the full-text table: its text and 1-based page.
struct FTSRow {
    QString text;
    qint64 page = 1;
};

// Sees each statement as it is prepared, with its parameters.
using StatementObserver = std::function<void(const QString &sql, const SqlParams &params)>;

// The statement operations of the library connection, as run inside one turn
// of DatabaseManager's serial executor. A turn is handed out only by
// DatabaseManager::inOneTurn, so code holding one runs uninterrupted: several
// calls on it (a whole transaction) never have another caller's statement
// between them.
class DatabaseTurn {
public:
    // One statement that returns no rows; a row is a failure too.
    void execute(const QString &sql, const SqlParams &params = {}) const;
    // All rows of one statement. Fails only when the connection is absent or the
    // statement does not prepare; a failing step silently ends the rows.
    SqlRows query(const QString &sql, const SqlParams &params = {}) const;
    // One fts_papers row per chunk, through one prepared statement.
    void insertFTSRows(const QString &paperId, const std::vector<FTSRow> &rows) const;
    // Replaces all tag rows of a paper; no transaction of its own.
    void setTags(const QString &paperId, const QStringList &tags) const;
    // Renames a tag everywhere, in a transaction of its own.
    void renameTag(const QString &oldName, const QString &newName) const;
    // Removes a tag definition and every use; no transaction of its own.
    void deleteTag(const QString &name) const;

    // "BEGIN TRANSACTION", body, "COMMIT". When the body or the commit fails,
    // "ROLLBACK" runs, its own error is discarded and the first error is thrown.
    // A failing BEGIN is thrown without a rollback.
    template <typename Body>
    void transaction(Body &&body) const
    {
        execute(QStringLiteral("BEGIN TRANSACTION"));
        try {
            body(*this);
            execute(QStringLiteral("COMMIT"));
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }

private:
    friend class DatabaseManager;
    DatabaseTurn(sqlite3 *db, const StatementObserver *observer) : m_db(db), m_observer(observer) {}

    void rollbackQuietly() const;
    void observe(const QString &sql, const SqlParams &params) const;

    sqlite3 *m_db;
    const StatementObserver *m_observer;
};

} // namespace quarrylume
