/*
 * Keeps one value in QSettings, opened anew for each read or write: the given INI file if there is
 * one, else the application's settings.
 */
#include "library/LibrarySettings.h"

#include "model/ApplicationSettings.h"

#include <QSettings>

namespace quarrylume {

namespace {

const QString LAST_IMPORT_DATE = QStringLiteral("lastImportDate");

} // namespace

LibrarySettings::LibrarySettings(QString iniFile) : m_iniFile(std::move(iniFile)) {}

std::unique_ptr<QSettings> LibrarySettings::open() const
{
    if (m_iniFile)
        return std::make_unique<QSettings>(*m_iniFile, QSettings::IniFormat);
    return applicationSettings();
}

std::optional<QString> LibrarySettings::lastImportDate() const
{
    const QVariant value = open()->value(LAST_IMPORT_DATE);
    // Absent key; a stored empty string still counts as a value.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void LibrarySettings::setLastImportDate(const QString &isoTimestamp) const
{
    // The temporary QSettings is destroyed when the statement ends, which writes the change out.
    open()->setValue(LAST_IMPORT_DATE, isoTimestamp);
}

} // namespace quarrylume
