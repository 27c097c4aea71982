/*
 * Runs SQL straight through the SQLite C API, so that a statement can be timed on its own. The
 * constructor opens the connection; forEachRow prepares the statement, binds the parameters and
 * steps it, handing the live statement to a callback at each row; run is built on it with a
 * callback that counts. Every failure that is checked ends in fail, which adds SQLite's own
 * message for the connection to the thrown Error.
 */
#include "BareStatement.h"

#include "model/Error.h"

namespace quarrylume::bench {

namespace {

[[noreturn]] void fail(sqlite3 *db, const QString &what)
{
    // SQLite's message belongs to the connection, so it is copied into the Error before unwinding
    // can close that connection.
    throw Error(QStringLiteral("Bench"), 5, what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)));
}

void bind(sqlite3_stmt *statement, int index, const SqlValue &value)
{
    if (const auto *text = std::get_if<QString>(&value)) {
        const QByteArray utf8 = text->toUtf8();
        // The UTF-8 buffer dies at the end of this block while the statement runs later, so
        // SQLITE_TRANSIENT makes SQLite take its own copy.
        sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else if (const auto *integer = std::get_if<qint64>(&value)) {
        sqlite3_bind_int64(statement, index, *integer);
    } else if (const auto *real = std::get_if<double>(&value)) {
        sqlite3_bind_double(statement, index, *real);
    } else if (const auto *bytes = std::get_if<QByteArray>(&value)) {
        sqlite3_bind_blob64(statement, index, bytes->constData(), sqlite3_uint64(bytes->size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(statement, index);
    }
}

} // namespace

BareConnection::BareConnection(const QString &dbPath, bool readOnly)
{
    sqlite3 *db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    const int rc = sqlite3_open_v2(dbPath.toUtf8().constData(), &db, flags, nullptr);
    // The handle is owned before the result is checked, because SQLite usually hands one back even
    // when opening fails; the throw then still closes it.
    m_db.reset(db);
    if (rc != SQLITE_OK)
        fail(db, QStringLiteral("cannot open ") + dbPath);
    sqlite3_exec(db, "PRAGMA cache_size=10000;", nullptr, nullptr, nullptr);
}

void BareConnection::forEachRow(const QString &sql, const SqlParams &parameters,
                                const std::function<void(sqlite3_stmt *)> &row) const
{
    sqlite3_stmt *raw = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db.get(), text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        fail(m_db.get(), QStringLiteral("prepare"));
    }
    const SqliteStatement statement(raw);
    // SQL parameters count from 1 and the vector from 0, so parameters[0] goes to the first
    // placeholder.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        bind(raw, int(i + 1), parameters[i]);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        row(raw);
    // The loop ends on any code but SQLITE_ROW; only SQLITE_DONE means that the rows ran out.
    if (rc != SQLITE_DONE)
        fail(m_db.get(), QStringLiteral("step"));
}

qint64 BareConnection::run(const QString &sql, const SqlParams &parameters) const
{
    qint64 rows = 0;
    forEachRow(sql, parameters, [&rows](sqlite3_stmt *statement) {
        ++rows;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            // Asking for the text makes SQLite produce the value, so its cost is part of the run;
            // columns of other types are only asked for their type.
            if (sqlite3_column_type(statement, column) == SQLITE_TEXT)
                sqlite3_column_text(statement, column);
        }
    });
    return rows;
}

QString columnText(sqlite3_stmt *statement, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

} // namespace quarrylume::bench
