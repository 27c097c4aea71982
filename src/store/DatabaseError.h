#pragma once

#include "model/Error.h"

struct sqlite3;

namespace quarrylume {

inline const QString DATABASE_ERROR_DOMAIN = QStringLiteral("DatabaseManager");

// Code -1: every statement operation while the database is not open.
Error databaseNotOpenError();
// The connection's current primary result code and message.
Error connectionError(sqlite3 *db);

} // namespace quarrylume
