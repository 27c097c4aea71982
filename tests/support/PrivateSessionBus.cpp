#include "support/PrivateSessionBus.h"

#include <sys/prctl.h>

#include <csignal>

namespace quarrylume::testing {

namespace {

// Bounds a daemon that never starts; not a speed target.
constexpr int START_BOUND_MS = 30000;

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Ends with the test process, also when that one dies without cleaning up.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start();
    if (!m_daemon.waitForStarted(START_BOUND_MS))
        return;
    while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(START_BOUND_MS);
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(START_BOUND_MS))
        m_daemon.kill();
    m_daemon.waitForFinished();
}

} // namespace quarrylume::testing
