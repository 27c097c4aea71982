/*
 * Runs a separate dbus-daemon for a test and opens named Qt connections to it. The constructor
 * starts the daemon and reads its address from standard output; a failure is kept in m_failure
 * instead of being thrown, so it has to be looked at before connect() is used.
 */
#include "support/PrivateBus.h"

#include <QDeadlineTimer>
#include <QFile>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>

namespace quarrylume::testing {

namespace {

// A session bus whose only activatable services are those of `serviceDirectory`.
QByteArray configStartingServicesOf(const QString &serviceDirectory)
{
    // The folder is escaped because it is placed inside XML.
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>)" + serviceDirectory.toHtmlEscaped().toUtf8() + R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

} // namespace

PrivateBus::PrivateBus(const QString &serviceDirectory)
{
    QStringList arguments{QStringLiteral("--session")};
    if (!serviceDirectory.isEmpty()) {
        QFile config(m_configFolder.filePath(QStringLiteral("bus.conf")));
        // The file object ends with this block, which flushes and closes it before the daemon
        // starts.
        if (!config.open(QIODevice::WriteOnly) || config.write(configStartingServicesOf(serviceDirectory)) < 0) {
            m_failure = QStringLiteral("cannot write the bus configuration: ") + config.errorString();
            return;
        }
        arguments = {QStringLiteral("--config-file=") + config.fileName()};
    }
    // Keeps error messages out of the address line and available for the failure text.
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    // Ends with the test process, also when that one dies without cleaning up.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With --nofork the daemon stays the process that m_daemon controls, so the destructor can
    // stop it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   arguments + QStringList{QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(30000)) {
        m_failure = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    // The daemon prints its address once it listens.
    const QDeadlineTimer deadline(30000);
    // Output may arrive in pieces, so this waits for a full line, the daemon's end or the
    // deadline.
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
        // Collects the process after kill(); returns at once if it has already finished.
        m_daemon.waitForFinished(30000);
    }
}

// The name is recorded so that the destructor can close the connection, which Qt otherwise keeps
// under that name.
QDBusConnection PrivateBus::connect(const QString &name)
{
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace quarrylume::testing
