/*
 * Builds the path of the application's data folder without creating it, falling back to the home
 * directory when Qt reports no location.
 */
#include "model/DataFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace quarrylume {

QString applicationDataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Quarrylume");
}

} // namespace quarrylume
