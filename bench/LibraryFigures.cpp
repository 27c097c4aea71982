/*
 * Measures a library: paper and chunk counts come from one query, byte sizes from the file system.
 */
#include "LibraryFigures.h"

#include "store/DatabaseManager.h"

#include <QDir>
#include <QFileInfo>

namespace quarrylume::bench {

LibraryFigures LibraryFigures::of(DatabaseManager &db)
{
    LibraryFigures figures;
    // SUM over an empty table is NULL, which COALESCE turns into 0.
    const SqlRows rows = db.query(
        QStringLiteral("SELECT COUNT(*) AS papers, COALESCE(SUM(chunk_count), 0) AS chunks FROM papers"));
    if (!rows.empty()) {
        figures.papers = rowInteger(rows.front(), QStringLiteral("papers")).value_or(0);
        figures.chunks = rowInteger(rows.front(), QStringLiteral("chunks")).value_or(0);
    }
    // A missing log file has size 0, so the sum also holds without one.
    figures.dbBytes = QFileInfo(db.dbPath()).size() + QFileInfo(db.dbPath() + QStringLiteral("-wal")).size();
    return figures;
}

qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    // Subfolders and hidden files are left out, and a missing folder gives 0.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files))
        total += info.size();
    return total;
}

} // namespace quarrylume::bench
