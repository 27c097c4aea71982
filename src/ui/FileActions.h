#pragma once

#include <QDBusConnection>
#include <QString>

namespace quarrylume {

// Hands a paper's file to the desktop: opens it with the application the
// desktop assigns to PDFs, or shows it selected in the file manager. Neither
// waits nor reports: a missing file is the desktop's to complain about.
class FileActions {
public:
    // Asks the file manager on the session bus.
    FileActions();
    // Asks the file manager on `bus`.
    explicit FileActions(const QDBusConnection &bus);

    static inline const QString FILE_MANAGER_SERVICE = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString FILE_MANAGER_PATH = QStringLiteral("/org/freedesktop/FileManager1");

    void openInDefaultApp(const QString &filepath) const;
    // Through the freedesktop file-manager interface; without a file manager
    // on the bus (or without a bus), opens the folder that holds the file.
    void revealInFileViewer(const QString &filepath) const;

private:
    QDBusConnection m_bus;
};

} // namespace quarrylume
