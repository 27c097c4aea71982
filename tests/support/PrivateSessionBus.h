#pragma once

#include <QProcess>
#include <QString>

namespace quarrylume::testing {

// A dbus-daemon of its own for one test, so that names claimed on it meet no
// other test or desktop. Stopped when destroyed.
class PrivateSessionBus {
public:
    PrivateSessionBus(); // address() is empty when no daemon could be started
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // For DBUS_SESSION_BUS_ADDRESS and QDBusConnection::connectToBus.
    const QString &address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace quarrylume::testing
