/*
 * Records the statements a call runs through the store, so that they can be replayed on a bare
 * connection.
 */
#include "StatementCapture.h"

#include "BareStatement.h"

#include "store/DatabaseManager.h"

namespace quarrylume::bench {

std::vector<CapturedStatement> captureStatements(DatabaseManager &db, const std::function<void()> &call)
{
    std::vector<CapturedStatement> statements;
    // The observer writes into a local list, so it has to be removed before this function is left,
    // by return or by exception.
    db.setStatementObserver([&statements](const QString &sql, const SqlParams &params) {
        statements.push_back({sql, params});
    });
    try {
        call();
    } catch (...) {
        db.setStatementObserver({});
        throw;
    }
    db.setStatementObserver({});
    return statements;
}

qint64 replayBare(const BareConnection &bare, const std::vector<CapturedStatement> &statements)
{
    // Overwritten by each statement, not summed; an empty list gives 0.
    qint64 rows = 0;
    for (const CapturedStatement &statement : statements)
        rows = bare.run(statement.sql, statement.params);
    return rows;
}

} // namespace quarrylume::bench
