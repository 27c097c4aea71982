/*
 * Names the application for Qt and opens its per-user settings. When the store is opened while
 * empty, it is first filled from the file of an earlier location. Stored values are read back as
 * text through a helper that undoes Qt's splitting at commas.
 */
#include "model/ApplicationSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quarrylume {

namespace {

// Where Qt filed the settings of builds that named no organisation. Only read.
QString unnamedOrganizationFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Unknown Organization/") + QLatin1String(SETTINGS_APPLICATION) + QStringLiteral(".conf");
}

// Cheap once taken over: the store is no longer empty.
void adoptEarlierSettings(QSettings &settings)
{
    // A single existing key is enough to skip the copy, so older values do not overwrite present
    // ones.
    if (!settings.allKeys().isEmpty())
        return;
    const QString earlier = unnamedOrganizationFile();
    if (!QFileInfo(earlier).isFile())
        return;
    const QSettings old(earlier, QSettings::IniFormat);
    for (const QString &key : old.allKeys())
        settings.setValue(key, old.value(key));
    // Writes the copied values out now instead of leaving it to a later event loop pass or the
    // destructor.
    settings.sync();
}

} // namespace

void identifyApplication()
{
    QCoreApplication::setOrganizationName(QLatin1String(SETTINGS_ORGANIZATION));
    QCoreApplication::setApplicationName(QLatin1String(SETTINGS_APPLICATION));
}

std::unique_ptr<QSettings> applicationSettings()
{
    // The names are passed explicitly, so this does not depend on identifyApplication having run.
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QLatin1String(SETTINGS_ORGANIZATION),
                                                QLatin1String(SETTINGS_APPLICATION));
    adoptEarlierSettings(*settings);
    return settings;
}

std::optional<QString> settingText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // Qt reads an unquoted a,b in an INI file as a list of two; joining restores "a,b".
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    // Other types give none, as does the invalid value of a key that is not set.
    return std::nullopt;
}

} // namespace quarrylume
