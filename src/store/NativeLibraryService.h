#pragma once

#include "mirror/CoreSpotlightIndexer.h"
#include "model/Bookmark.h"
#include "model/Paper.h"
#include "store/DatabaseManager.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quarrylume {

// Reads and writes papers, tags, tag definitions and bookmarks as records, and
// keeps the search-index mirror in step with changed papers. No state and no
// lock: blocking calls, safe on any thread but the GUI thread. Each statement
// is its own turn of the database executor, so other callers' statements may
// run between two statements of one operation. Failures are the database's
// errors, or the service's own (codes 1 and 2).
class NativeLibraryService {
public:
    // The most ids bound into the IN list of one statement.
    static constexpr qsizetype BATCH_SIZE = 500;

    NativeLibraryService(DatabaseManager &db, const CoreSpotlightIndexer &spotlight);

    static NativeLibraryService &shared();

    // For code outside the store that runs statements of its own.
    DatabaseManager &db() const;

    // All papers, or those with `tag`, by title then authors (NOCASE).
    QList<Paper> fetchPapers(const std::optional<QString> &tag = std::nullopt) const;
    // Papers indexed at or after `since` (ISO 8601), newest first; none without a date.
    QList<Paper> fetchRecentlyImported(const std::optional<QString> &since) const;
    std::optional<Paper> fetchPaper(const QString &id) const;
    std::optional<Paper> fetchPaperByContentHash(const QString &hash) const;
    // One entry per stored paper among `ids`.
    QHash<QString, Paper> fetchPapersByIds(const QStringList &ids) const;
    // Papers of the rows, in row order, with their tags; rows that give no paper are left out.
    QList<Paper> papersFromRows(const SqlRows &rows) const;
    QSet<QString> fetchAllFilepaths() const;

    // Tags by paper id, in the order the rows come.
    QHash<QString, QStringList> fetchTags(const QStringList &paperIds) const;
    // Every tag name once, used or defined, in byte order.
    QStringList fetchAllTags() const;
    // Stores the tag trimmed of spaces and tabs, then mirrors the paper.
    void addTag(const QString &paperId, const QString &tag) const;
    // Removes exactly `tag` (not trimmed), then mirrors the paper.
    void removeTag(const QString &paperId, const QString &tag) const;
    // Defines the name trimmed of spaces and tabs.
    void createTag(const QString &name) const;

    // Sets the fields given (stored as given), mirrors the paper and returns it.
    Paper updatePaper(const QString &id, const std::optional<QString> &title,
                      const std::optional<QString> &authors, const std::optional<qint64> &year) const;
    Paper updateFilepath(const QString &id, const QString &newPath) const;
    // Removes the paper with its tags, bookmarks, chunks, cover file and mirror
    // item. The PDF file is never touched.
    void deletePaper(const QString &id) const;

    // By page, then creation time.
    QList<Bookmark> fetchBookmarks(const QString &paperId) const;
    void deleteBookmark(const QString &bookmarkId) const;

    // No paper unless "id", "title" and "filepath" are text.
    static std::optional<Paper> paperFromRow(const SqlRow &row, const QHash<QString, QStringList> &tagsById);
    // No bookmark unless "id", "paper_id", "text", "created_at" are text and "page" an integer.
    static std::optional<Bookmark> bookmarkFromRow(const SqlRow &row);

private:
    std::optional<Paper> firstPaper(const QString &sql, const SqlParams &params) const;
    void mirrorPaperIfStored(const QString &id) const;

    DatabaseManager &m_db;
    const CoreSpotlightIndexer &m_spotlight;
};

} // namespace quarrylume
