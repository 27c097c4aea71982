#include "ui/FileActions.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quarrylume {

namespace {

void openFolderOf(const QString &filepath)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filepath).absolutePath()));
}

} // namespace

FileActions::FileActions() : FileActions(QDBusConnection::sessionBus()) {}

FileActions::FileActions(const QDBusConnection &bus) : m_bus(bus) {}

void FileActions::openInDefaultApp(const QString &filepath) const
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(filepath));
}

void FileActions::revealInFileViewer(const QString &filepath) const
{
    if (!m_bus.isConnected()) {
        openFolderOf(filepath);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(FILE_MANAGER_SERVICE, FILE_MANAGER_PATH, FILE_MANAGER_SERVICE,
                                                       QStringLiteral("ShowItems"));
    // URIs travel percent-encoded: a space or "#" in a name would break them otherwise.
    call << QStringList{QUrl::fromLocalFile(filepath).toString(QUrl::FullyEncoded)} << QString();
    // The reply comes later; the GUI thread does not wait for the file manager.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [filepath](QDBusPendingCallWatcher *done) {
        if (done->isError())
            openFolderOf(filepath);
        done->deleteLater();
    });
}

} // namespace quarrylume
