/*
 * Turns a closed library or SQLite's latest failure into an Error, reducing extended codes to
 * primary ones (1555 becomes 19).
 */
#include "store/DatabaseError.h"

#include <sqlite3.h>

namespace quarrylume {

Error databaseNotOpenError()
{
    return Error(DATABASE_ERROR_DOMAIN, -1, QStringLiteral("The library database could not be opened."));
}

Error connectionError(sqlite3 *db)
{
    return Error(DATABASE_ERROR_DOMAIN, sqlite3_errcode(db) & 0xff, QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace quarrylume
