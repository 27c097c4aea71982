/*
 * Opens an existing library for the modes that measure one, checking for its database file before
 * the store gets to open it.
 */
#include "BenchLibrary.h"

#include "BenchEnvironment.h"

#include "model/Error.h"

#include <QFileInfo>

namespace quarrylume::bench {

namespace {

QString existingLibraryFolder(const QString &dataHome)
{
    const QString folder = applicationFolderIn(dataHome);
    const QString dbPath = folder + QStringLiteral("/library.db");
    if (!QFileInfo(dbPath).isFile())
        throw Error(QStringLiteral("Bench"), 4, QStringLiteral("no library at ") + dbPath);
    return folder;
}

} // namespace

// The check runs while db is being initialised, so a missing file throws before the
// DatabaseManager is constructed.
BenchLibrary::BenchLibrary(const QString &dataHome)
    : dbPath(applicationFolderIn(dataHome) + QStringLiteral("/library.db")), db(existingLibraryFolder(dataHome))
{
}

} // namespace quarrylume::bench
