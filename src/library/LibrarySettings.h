#pragma once

#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace quarrylume {

// The user-defaults values of the library window: "lastImportDate", the ISO 8601
// start time of the last import. Read and written on the GUI thread, like the
// platform's user defaults.
class LibrarySettings {
public:
    // The application's settings.
    LibrarySettings() = default;
    // A settings file of its own (INI format), for tests.
    explicit LibrarySettings(QString iniFile);

    std::optional<QString> lastImportDate() const;
    void setLastImportDate(const QString &isoTimestamp) const;

private:
    std::unique_ptr<QSettings> open() const;

    std::optional<QString> m_iniFile;
};

} // namespace quarrylume
