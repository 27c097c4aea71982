#pragma once

#include <QString>
#include <QStringList>

namespace quarrylume::bench {

// Every file under `folder` (recursively, hidden ones included) whose
// extension, lowercased, is "pdf", as absolute paths sorted by file name as
// the import's review does. Throws quarrylume::Error when `folder` is not a folder.
QStringList findPdfFiles(const QString &folder);

// The sum of the files' sizes in bytes.
qint64 totalBytes(const QStringList &files);

} // namespace quarrylume::bench
