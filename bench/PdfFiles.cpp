/*
 * Walks a folder tree for its PDFs, puts them in file name order, and adds up the sizes of a list
 * of files.
 */
#include "PdfFiles.h"

#include "model/Error.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace quarrylume::bench {

QStringList findPdfFiles(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("Bench"), 4, QStringLiteral("not a folder: ") + folder);
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        // The suffix is what follows the last dot, so "a.b.PDF" is taken and a file named just
        // "pdf" is not.
        if (info.suffix().toLower() == QStringLiteral("pdf"))
            files.append(info.absoluteFilePath());
    }
    // Only the names are compared, not the folders; files of equal name keep the order in which
    // the walk met them.
    std::stable_sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return QFileInfo(a).fileName() < QFileInfo(b).fileName();
    });
    return files;
}

qint64 totalBytes(const QStringList &files)
{
    qint64 total = 0;
    for (const QString &file : files)
        total += QFileInfo(file).size();
    return total;
}

} // namespace quarrylume::bench
