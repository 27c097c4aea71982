/*
 * Turns the files and folders chosen for an import into a list of PDF URLs without duplicates.
 * discoverImportFiles sends chosen files and the files met on folder walks through the same
 * FoundFiles collector, which checks the extension first and the resolved identity second. Sorting
 * is a separate step, so the discovered list keeps the order of finding.
 */
#include "library/ImportDiscovery.h"

#include "model/TextRules.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace quarrylume {

namespace {

// Several texts can name one file (a ".." step, a symbolic link); the resolved
// path decides whether it was found before.
QString identityOf(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist. Without the fallback, all missing
    // files would share one identity and only the first would be kept.
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

class FoundFiles {
public:
    void add(const QString &path)
    {
        if (!hasPdfExtension(path))
            return;
        const QString identity = identityOf(path);
        if (m_seen.contains(identity))
            return;
        m_seen.insert(identity);
        // Keeps the path as it was found, not the resolved one, so a symbolic link is listed under
        // its own name.
        m_urls.append(QUrl::fromLocalFile(path));
    }
    const QList<QUrl> &urls() const { return m_urls; }

private:
    QSet<QString> m_seen;
    QList<QUrl> m_urls;
};

} // namespace

bool hasPdfExtension(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
}

ImportDiscovery discoverImportFiles(const QStringList &chosenPaths)
{
    ImportDiscovery discovery;
    FoundFiles found;
    for (const QString &chosen : chosenPaths) {
        const QFileInfo info(chosen);
        if (!info.isDir()) {
            found.add(chosen);
            continue;
        }
        // Set before the walk, so a folder without PDFs counts too.
        discovery.forceReview = true;
        QDirIterator walk(chosen, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (walk.hasNext())
            found.add(walk.next());
    }
    discovery.pdfs = found.urls();
    return discovery;
}

QList<QUrl> sortedByFileName(QList<QUrl> files)
{
    std::stable_sort(files.begin(), files.end(), [](const QUrl &a, const QUrl &b) {
        return text::compareCodePoints(a.fileName(), b.fileName()) < 0;
    });
    return files;
}

} // namespace quarrylume
