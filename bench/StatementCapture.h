#pragma once

#include "store/SqlValue.h"

#include <QString>

#include <functional>
#include <vector>

namespace quarrylume {
class DatabaseManager;
}

namespace quarrylume::bench {

class BareConnection;

// One statement as the store ran it.
struct CapturedStatement {
    QString sql;
    SqlParams params;
};

// The statements `call` runs on `db`, with their parameters, in order (seen
// through the database's statement observer, which is restored to none after).
std::vector<CapturedStatement> captureStatements(DatabaseManager &db, const std::function<void()> &call);

// Runs the statements bare, in order; returns the rows of the last one.
qint64 replayBare(const BareConnection &bare, const std::vector<CapturedStatement> &statements);

} // namespace quarrylume::bench
