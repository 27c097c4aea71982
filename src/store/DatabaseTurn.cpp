/*
 * Runs SQL on a connection it does not own: the observer is told, the statement is prepared,
 * values are bound by position and the statement is stepped. The tag and full-text methods build
 * on these steps, and failures leave as an Error copied from the connection. Inserting chunks also
 * widens the paper's stored rowid range, on which deleting them relies. Apart from renameTag, the
 * methods open no transaction, so a caller who needs all their statements to succeed or fail
 * together wraps them in transaction().
 */
#include "store/DatabaseTurn.h"

#include "model/TextRules.h"
#include "store/ChunkRanges.h"
#include "store/DatabaseError.h"
#include "store/SqliteHandles.h"

#include <sqlite3.h>

namespace quarrylume {

namespace {

// Text binds as its UTF-8 bytes up to the first NUL.
void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const qsizetype nul = utf8.indexOf('\0');
    // "ab", a NUL and "cd" bind as 2 bytes. SQLITE_TRANSIENT makes SQLite copy them, since `utf8`
    // is gone before the statement is stepped.
    sqlite3_bind_text(statement, index, utf8.constData(), int(nul < 0 ? utf8.size() : nul), SQLITE_TRANSIENT);
}

// Binding failures (more values than placeholders, say) are ignored.
void bindParameters(sqlite3_stmt *statement, const SqlParams &params)
{
    for (size_t i = 0; i < params.size(); ++i) {
        const int index = int(i) + 1;
        const SqlValue &value = params[i];
        if (const auto *text = std::get_if<QString>(&value))
            bindText(statement, index, *text);
        else if (const auto *integer = std::get_if<qint64>(&value))
            sqlite3_bind_int64(statement, index, *integer);
        else if (const auto *real = std::get_if<double>(&value))
            sqlite3_bind_double(statement, index, *real);
        else if (const auto *bytes = std::get_if<QByteArray>(&value))
            sqlite3_bind_blob64(statement, index, bytes->constData(), sqlite3_uint64(bytes->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(statement, index);
    }
}

SqlRow readRow(sqlite3_stmt *statement)
{
    SqlRow row;
    const int columns = sqlite3_column_count(statement);
    for (int column = 0; column < columns; ++column) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, column));
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            row.insert(name, qint64(sqlite3_column_int64(statement, column)));
            break;
        case SQLITE_FLOAT:
            row.insert(name, sqlite3_column_double(statement, column));
            break;
        case SQLITE_TEXT: {
            // The text is fetched before its byte count, because fetching may convert the value to
            // UTF-8 and change its length.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            row.insert(name, QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
            break;
        }
        case SQLITE_BLOB: {
            // A zero-length blob comes back as a null pointer with size 0; it still gets an entry,
            // unlike NULL.
            const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
            row.insert(name, QByteArray(bytes, sqlite3_column_bytes(statement, column)));
            break;
        }
        default: // NULL: no entry
            break;
        }
    }
    return row;
}

SqliteStatement prepare(sqlite3 *db, const QString &sql)
{
    if (!db)
        throw databaseNotOpenError();
    sqlite3_stmt *raw = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // With no tail pointer, only the first statement in `sql` is compiled and anything after it is
    // silently ignored.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK) {
        // Copied before finalising, which may replace the connection's message.
        const Error error = connectionError(db);
        sqlite3_finalize(raw);
        throw error;
    }
    return SqliteStatement(raw);
}

// Steps a statement that must finish without a row.
void stepToDone(sqlite3 *db, sqlite3_stmt *statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw connectionError(db); // read before the statement is finalised
}

} // namespace

void DatabaseTurn::observe(const QString &sql, const SqlParams &params) const
{
    // Called before the statement is prepared, so the observer also sees statements that then fail
    // to prepare.
    if (m_observer)
        (*m_observer)(sql, params);
}

void DatabaseTurn::execute(const QString &sql, const SqlParams &params) const
{
    observe(sql, params);
    const SqliteStatement statement = prepare(m_db, sql);
    bindParameters(statement.get(), params);
    stepToDone(m_db, statement.get());
}

SqlRows DatabaseTurn::query(const QString &sql, const SqlParams &params) const
{
    observe(sql, params);
    const SqliteStatement statement = prepare(m_db, sql);
    bindParameters(statement.get(), params);
    SqlRows rows;
    while (sqlite3_step(statement.get()) == SQLITE_ROW)
        rows.push_back(readRow(statement.get()));
    return rows;
}

void DatabaseTurn::insertFTSRows(const QString &paperId, const std::vector<FTSRow> &rows) const
{
    const QString sql = QStringLiteral("INSERT INTO fts_papers (paper_id, page_num, content) VALUES (?, ?, ?)");
    observe(sql, {}); // prepared once; its rows are bound per chunk
    const SqliteStatement statement = prepare(m_db, sql);
    std::optional<ChunkRange> inserted;
    for (const FTSRow &row : rows) {
        // A statement that has been stepped refuses new bindings until it is reset, and as binding
        // results are not checked, the previous chunk would be written again.
        sqlite3_reset(statement.get());
        sqlite3_clear_bindings(statement.get());
        bindText(statement.get(), 1, paperId);
        sqlite3_bind_int(statement.get(), 2, int(row.page));
        bindText(statement.get(), 3, row.text);
        stepToDone(m_db, statement.get());
        const qint64 rowid = sqlite3_last_insert_rowid(m_db);
        // The first rowid stays and the last one moves on: rowids 41, 42 and 43 end as 41 to 43.
        inserted = ChunkRange{inserted ? inserted->first : rowid, rowid};
    }
    // Without rows there is no range to record. A failing insert throws before this point, so rows
    // and range stay together only inside a caller's transaction.
    if (inserted)
        extendChunkRange(*this, paperId, *inserted);
}

void DatabaseTurn::setTags(const QString &paperId, const QStringList &tags) const
{
    execute(QStringLiteral("DELETE FROM tags WHERE paper_id = ?"), {paperId});
    for (const QString &tag : tags) {
        // Tags that become equal once trimmed, such as "ml" and "ml ", meet the primary key of
        // paper and tag, and the second is ignored. Nothing is added to tag_definitions here.
        execute(QStringLiteral("INSERT OR IGNORE INTO tags (paper_id, tag) VALUES (?, ?)"),
                {paperId, text::trimmedSpacesAndTabs(tag)});
    }
}

void DatabaseTurn::renameTag(const QString &oldName, const QString &newName) const
{
    const QString trimmed = text::trimmedSpacesAndTabs(newName);
    // Renaming a tag to itself must stop here: the inserts below would be ignored and the deletes
    // would then remove the tag everywhere.
    if (trimmed.isEmpty() || text::canonicallyEqual(trimmed, oldName))
        return;
    // SQLite does not nest BEGIN, so calling this inside another transaction() throws.
    transaction([&](const DatabaseTurn &turn) {
        turn.execute(QStringLiteral("INSERT OR IGNORE INTO tag_definitions (name) VALUES (?)"), {trimmed});
        turn.execute(QStringLiteral("DELETE FROM tag_definitions WHERE name = ?"), {oldName});
        // Copying and then deleting also merges tags. When "ml" becomes "ai", a paper that has
        // both keeps its one "ai" row, where a plain UPDATE would break the primary key.
        turn.execute(QStringLiteral("INSERT OR IGNORE INTO tags (paper_id, tag) SELECT paper_id, ? FROM tags WHERE tag = ?"),
                     {trimmed, oldName});
        turn.execute(QStringLiteral("DELETE FROM tags WHERE tag = ?"), {oldName});
    });
}

void DatabaseTurn::deleteTag(const QString &name) const
{
    execute(QStringLiteral("DELETE FROM tag_definitions WHERE name = ?"), {name});
    execute(QStringLiteral("DELETE FROM tags WHERE tag = ?"), {name});
}

void DatabaseTurn::rollbackQuietly() const
{
    // SQLite may already have rolled back by itself, for instance on a full disk, and ROLLBACK
    // then fails because no transaction is active.
    try {
        execute(QStringLiteral("ROLLBACK"));
    } catch (const Error &) {
        // The body's error is the one that counts.
    }
}

} // namespace quarrylume
