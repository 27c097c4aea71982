#pragma once

#include "store/SqlValue.h"
#include "store/SqliteHandles.h"

#include <QString>

#include <functional>

namespace quarrylume::bench {

// A connection of its own to a library file (read-only unless asked),
// configured like the application's (same page cache), for running statements
// with nothing of the store around them. Failures throw quarrylume::Error.
class BareConnection {
public:
    explicit BareConnection(const QString &dbPath, bool readOnly = true);

    // Prepares, binds the parameters, steps through every row reading each
    // column, finalises; returns the number of rows.
    qint64 run(const QString &sql, const SqlParams &parameters = {}) const;

    // Calls `row` with the statement positioned on each row in turn.
    void forEachRow(const QString &sql, const SqlParams &parameters,
                    const std::function<void(sqlite3_stmt *)> &row) const;

private:
    SqliteConnection m_db;
};

// The text of column `column` of the current row ("" for NULL).
QString columnText(sqlite3_stmt *statement, int column);

} // namespace quarrylume::bench
