#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quarrylume::testing {

// A message bus of one test's own (a dbus-daemon it starts and stops), so that
// a well-known name taken in one test is never taken from another one that
// runs at the same time.
class PrivateBus {
public:
    // With `serviceDirectory`, the bus starts the services described there
    // (and no others) when they are first called.
    explicit PrivateBus(const QString &serviceDirectory = QString());
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the daemon could not be started; `failure()` says why.
    const QString &address() const { return m_address; }
    const QString &failure() const { return m_failure; }

    // A new connection to the bus, closed with it.
    QDBusConnection connect(const QString &name);

private:
    QTemporaryDir m_configFolder;
    QProcess m_daemon;
    QString m_address;
    QString m_failure;
    QStringList m_connections;
};

} // namespace quarrylume::testing
