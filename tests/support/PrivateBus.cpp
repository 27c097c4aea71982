/*
 * Runs a dbus-daemon as a child process and takes its address from the first line it prints, which
 * connect() then uses for each named connection. A failed start leaves the address empty and puts
 * the reason in m_failure. The destructor closes the recorded connections first and only then
 * stops the daemon.
 */
#include "support/PrivateBus.h"

#include <QDeadlineTimer>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>

namespace quarrylume::testing {

PrivateBus::PrivateBus()
{
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // Ends with the test process, also when that one dies without cleaning up.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(30000)) {
        m_failure = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    // The daemon prints its address once it listens.
    const QDeadlineTimer deadline(30000);
    // One 30-second budget covers all the waits together. A daemon that exits early ends the loop
    // too, and the empty read after it becomes the failure text.
    while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running && !deadline.hasExpired())
        m_daemon.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        m_failure = QStringLiteral("dbus-daemon gave no address: ") + QString::fromLocal8Bit(m_daemon.readAllStandardError());
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(30000))
            m_daemon.kill();
        m_daemon.waitForFinished(30000);
    }
}

QDBusConnection PrivateBus::connect(const QString &name)
{
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace quarrylume::testing
