/*
 * Stores search index items in an SQLite table from a single background thread. The public
 * operations only post a job; on the worker the job opens the connection if needed, writes in one
 * transaction and then calls the completion. Helpers signal failures by throwing Error, which is
 * turned into the completion's argument at the edge of the job. The connection is touched by
 * worker jobs alone, so it needs no lock.
 */
#include "mirror/DesktopSearchIndex.h"

#include "model/JsonFields.h"
#include "model/Timestamp.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace quarrylume {

namespace {

const QString ERROR_DOMAIN = QStringLiteral("DesktopSearchIndex");

struct StatementFinalizer {
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

Error connectionError(sqlite3 *db)
{
    // The low byte is SQLite's primary result code; an extended code carries its detail in the
    // higher bits.
    return Error(ERROR_DOMAIN, sqlite3_errcode(db) & 0xff, QString::fromUtf8(sqlite3_errmsg(db)));
}

void runScript(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw connectionError(db);
}

Statement prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        // Taken before any further SQLite call, which could replace the connection's error state.
        const Error error = connectionError(db);
        sqlite3_finalize(raw);
        throw error;
    }
    return Statement(raw);
}

void bindText(sqlite3_stmt *statement, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes; the buffer is gone when this function returns,
    // before the statement is stepped.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void bindOptionalText(sqlite3_stmt *statement, int index, const std::optional<QString> &text)
{
    if (text)
        bindText(statement, index, *text);
    else
        sqlite3_bind_null(statement, index);
}

QString jsonTextList(const QStringList &list)
{
    // Compact output. The replace handler puts U+FFFD in place of invalid UTF-8, where the default
    // handler would throw an exception that is not an Error.
    const std::string text = json::textList(list).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QString::fromStdString(text);
}

void stepToDone(sqlite3 *db, sqlite3_stmt *statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE)
        throw connectionError(db);
}

// A failed body rolls back; the body's error is the one passed on.
template <typename Body>
void inTransaction(sqlite3 *db, Body body)
{
    // Takes the write lock at once, so waiting for another writer happens here and not midway
    // through the body. It stands outside the try because a failed BEGIN leaves nothing to roll
    // back.
    runScript(db, "BEGIN IMMEDIATE");
    try {
        body();
        runScript(db, "COMMIT");
    } catch (...) {
        // The result is ignored so that a failing rollback cannot hide the first error.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

template <typename Work>
void reportOutcome(Work work, const SearchIndexBackend::Completion &done)
{
    std::optional<Error> failure;
    try {
        work();
    } catch (const Error &error) {
        // Only Error is caught; any other exception type would leave the job.
        failure = error;
    }
    if (done)
        done(failure);
}

} // namespace

void DesktopSearchIndex::ConnectionCloser::operator()(sqlite3 *db) const
{
    sqlite3_close(db);
}

DesktopSearchIndex::DesktopSearchIndex(const QString &folderPath)
    : m_folderPath(folderPath), m_filePath(folderPath + QLatin1Char('/') + QLatin1String(FILE_NAME))
{
}

// Members go in reverse order: the worker first, which runs its remaining jobs while the
// connection and paths they use still exist.
DesktopSearchIndex::~DesktopSearchIndex() = default;

void DesktopSearchIndex::indexItems(QList<SearchIndexItem> items, Completion done)
{
    m_worker.post([this, items = std::move(items), done = std::move(done)] {
        reportOutcome([&] { writeItems(items); }, done);
    });
}

void DesktopSearchIndex::deleteItems(QStringList identifiers, Completion done)
{
    m_worker.post([this, identifiers = std::move(identifiers), done = std::move(done)] {
        reportOutcome([&] { removeItems(identifiers); }, done);
    });
}

// Opened on first use; a failed open is tried again by the next write.
sqlite3 *DesktopSearchIndex::connection()
{
    if (m_db)
        return m_db.get();
    QDir().mkpath(m_folderPath); // a failure shows as a failed open
    sqlite3 *raw = nullptr;
    const int result = sqlite3_open(QFile::encodeName(m_filePath).constData(), &raw);
    // SQLite can hand back a handle even when opening fails, so it is owned before the check and
    // closed if the code below throws.
    std::unique_ptr<sqlite3, ConnectionCloser> db(raw);
    if (result != SQLITE_OK) {
        throw Error(ERROR_DOMAIN, result,
                    QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(result)));
    }
    // Waits up to 5000 ms for a lock held by another connection before reporting that the database
    // is busy.
    sqlite3_busy_timeout(db.get(), 5000);
    // The result is ignored: if the mode cannot be changed, the database still works with its
    // present journal.
    sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr); // readers never wait
    runScript(db.get(),
              "CREATE TABLE IF NOT EXISTS items ("
              "unique_identifier TEXT PRIMARY KEY, "
              "domain_identifier TEXT NOT NULL, "
              "content_type TEXT NOT NULL, "
              "title TEXT NOT NULL, "
              "author_names TEXT NOT NULL, "
              "keywords TEXT NOT NULL, "
              "content_description TEXT, "
              "content_creation_date TEXT)");
    // Kept only once the table exists; a failure above leaves the member null, so the next write
    // starts afresh.
    m_db = std::move(db);
    return m_db.get();
}

void DesktopSearchIndex::writeItems(const QList<SearchIndexItem> &items)
{
    // An empty list does not open or create the database, and its completion still reports
    // success.
    if (items.isEmpty())
        return;
    sqlite3 *db = connection();
    inTransaction(db, [&] {
        // Prepared inside the body, so the statement is finalized before the COMMIT or ROLLBACK
        // runs. REPLACE swaps the whole row: a basic item written over a full one clears its
        // description and creation date.
        const Statement insert = prepare(db,
            "INSERT OR REPLACE INTO items (unique_identifier, domain_identifier, content_type, title, "
            "author_names, keywords, content_description, content_creation_date) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        for (const SearchIndexItem &item : items) {
            // A statement that has been stepped must be reset before new values can be bound;
            // clearing keeps no value from the previous item.
            sqlite3_reset(insert.get());
            sqlite3_clear_bindings(insert.get());
            bindText(insert.get(), 1, item.uniqueIdentifier);
            bindText(insert.get(), 2, item.domainIdentifier);
            bindText(insert.get(), 3, item.contentType);
            bindText(insert.get(), 4, item.title);
            bindText(insert.get(), 5, jsonTextList(item.authorNames));
            bindText(insert.get(), 6, jsonTextList(item.keywords));
            bindOptionalText(insert.get(), 7, item.contentDescription);
            bindOptionalText(insert.get(), 8,
                             item.contentCreationDate ? std::optional(isoTimestamp(*item.contentCreationDate))
                                                      : std::nullopt);
            stepToDone(db, insert.get());
        }
    });
}

void DesktopSearchIndex::removeItems(const QStringList &identifiers)
{
    if (identifiers.isEmpty())
        return;
    sqlite3 *db = connection();
    inTransaction(db, [&] {
        const Statement remove = prepare(db, "DELETE FROM items WHERE unique_identifier = ?");
        // An identifier without a row deletes nothing and is not an error.
        for (const QString &identifier : identifiers) {
            sqlite3_reset(remove.get());
            sqlite3_clear_bindings(remove.get());
            bindText(remove.get(), 1, identifier);
            stepToDone(db, remove.get());
        }
    });
}

} // namespace quarrylume
