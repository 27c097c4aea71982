#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace quarrylume {

// The PDF files found among the files and folders chosen for an import.
struct ImportDiscovery {
    QList<QUrl> pdfs; // in the order found, each file once
    bool forceReview = false; // a chosen folder exists: the review sheet is shown
};

// Walks each chosen folder recursively (hidden files included; an unreadable
// folder yields nothing) and keeps every file whose extension is "pdf" in any
// case; a chosen file is kept by its extension alone. A file reached twice (a
// folder chosen together with a file inside it) is kept where it was first
// found. Blocking: reads the file system.
ImportDiscovery discoverImportFiles(const QStringList &chosenPaths);

// Whether the path's last extension is "pdf" in any case (not "paper.pdf.txt").
bool hasPdfExtension(const QString &path);

// The files sorted by file name in character-code order (capitals first);
// equal names keep their order.
QList<QUrl> sortedByFileName(QList<QUrl> files);

} // namespace quarrylume
