#pragma once

#include "mirror/SearchIndexBackend.h"
#include "mirror/SerialWorker.h"

#include <QString>

#include <memory>

struct sqlite3;

namespace quarrylume {

// The desktop back end: keeps the mirrored items in "search-index.db" in the
// data folder, where the desktop search provider answers from. Writes run on
// a background thread with a connection of their own, so both operations
// return at once; completions run on that thread.
//
// Table "items": unique_identifier (primary key), domain_identifier,
// content_type, title, author_names and keywords (JSON arrays of text),
// content_description (NULL when absent), content_creation_date (ISO 8601 in
// UTC, NULL when absent).
class DesktopSearchIndex : public SearchIndexBackend {
public:
    static constexpr auto FILE_NAME = "search-index.db";

    // `folderPath` is the application's data folder; it is created when first written.
    explicit DesktopSearchIndex(const QString &folderPath);
    // Finishes the writes still queued.
    ~DesktopSearchIndex() override;

    const QString &filePath() const { return m_filePath; }

    void indexItems(QList<SearchIndexItem> items, Completion done) override;
    void deleteItems(QStringList identifiers, Completion done) override;

private:
    struct ConnectionCloser {
        void operator()(sqlite3 *db) const;
    };

    // Worker thread only.
    sqlite3 *connection();
    void writeItems(const QList<SearchIndexItem> &items);
    void removeItems(const QStringList &identifiers);

    QString m_folderPath;
    QString m_filePath;
    std::unique_ptr<sqlite3, ConnectionCloser> m_db; // used only by the worker
    SerialWorker m_worker; // last: joined before the connection closes
};

} // namespace quarrylume
