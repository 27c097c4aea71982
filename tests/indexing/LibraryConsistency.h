#pragma once

#include "store/DatabaseManager.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace quarrylume::testing {

// What is wrong with a library database, one line per problem; empty when it
// is consistent: SQLite's and the full-text index's own integrity checks pass,
// every paper's chunk_count equals its chunk rows and they lie inside its
// chunk range (where the library keeps ranges), no tag or bookmark row
// belongs to a missing paper, and (unless `orphanChunksAllowed`) no chunk row
// does either. Orphan chunks are what an interrupted paper removal leaves.
inline QStringList libraryProblems(DatabaseManager &db, bool orphanChunksAllowed = false)
{
    QStringList problems;
    const SqlRows integrity = db.query(QStringLiteral("PRAGMA integrity_check"));
    if (integrity.size() != 1 || integrity.front().begin() == integrity.front().end()
        || std::get_if<QString>(&integrity.front().begin().value()) == nullptr
        || *std::get_if<QString>(&integrity.front().begin().value()) != QStringLiteral("ok"))
        problems << QStringLiteral("integrity_check is not ok");
    try {
        db.execute(QStringLiteral("INSERT INTO fts_papers(fts_papers) VALUES('integrity-check')"));
    } catch (const std::exception &error) {
        problems << QStringLiteral("full-text index: ") + QString::fromUtf8(error.what());
    }
    if (!db.query(QStringLiteral("PRAGMA foreign_key_check")).empty())
        problems << QStringLiteral("foreign_key_check reports rows");

    QHash<QString, qint64> chunkRows;
    for (const SqlRow &row : db.query(QStringLiteral("SELECT paper_id, COUNT(*) AS n FROM fts_papers GROUP BY paper_id")))
        chunkRows.insert(rowText(row, QStringLiteral("paper_id")).value_or(QString()),
                         rowInteger(row, QStringLiteral("n")).value_or(-1));
    QSet<QString> papers;
    for (const SqlRow &row : db.query(QStringLiteral("SELECT id, chunk_count FROM papers"))) {
        const QString id = rowText(row, QStringLiteral("id")).value_or(QString());
        papers.insert(id);
        const qint64 expected = rowInteger(row, QStringLiteral("chunk_count")).value_or(-1);
        if (chunkRows.value(id, 0) != expected)
            problems << QStringLiteral("paper %1: chunk_count %2, chunk rows %3")
                            .arg(id)
                            .arg(expected)
                            .arg(chunkRows.value(id, 0));
    }
    if (!orphanChunksAllowed) {
        for (auto it = chunkRows.cbegin(); it != chunkRows.cend(); ++it)
            if (!papers.contains(it.key()))
                problems << QStringLiteral("%1 chunk rows of missing paper %2").arg(it.value()).arg(it.key());
    }
    // In-paper searches and removals reach a paper's chunks through its rowid
    // range: a chunk outside it would be missed by both.
    const SqlRows ranges = db.query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'chunk_ranges'"));
    if (!ranges.empty()) {
        const SqlRows outside = db.query(QStringLiteral(
            "SELECT COUNT(*) AS n FROM fts_papers f JOIN papers p ON p.id = f.paper_id "
            "LEFT JOIN chunk_ranges r ON r.paper_id = f.paper_id "
            "WHERE r.paper_id IS NULL OR f.rowid NOT BETWEEN r.first_rowid AND r.last_rowid"));
        if (rowInteger(outside.front(), QStringLiteral("n")).value_or(-1) != 0)
            problems << QStringLiteral("%1 chunk rows outside their paper's range")
                            .arg(rowInteger(outside.front(), QStringLiteral("n")).value_or(-1));
    }
    for (const char *table : {"tags", "bookmarks"}) {
        const SqlRows rows = db.query(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE paper_id NOT IN "
                                                     "(SELECT id FROM papers)")
                                          .arg(QLatin1String(table)));
        if (rowInteger(rows.front(), QStringLiteral("n")).value_or(-1) != 0)
            problems << QStringLiteral("%1 rows of missing papers").arg(QLatin1String(table));
    }
    return problems;
}

} // namespace quarrylume::testing
