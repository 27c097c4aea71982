#pragma once

#include "support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QUuid>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <utility>

namespace quarrylume::testing {

// A launch of the real program on the bus at `busAddress`, with homes of its
// own under `home` (its data folder is dataFolderOf(home)).
class Launch {
public:
    Launch(const QString &busAddress, const QString &home, const QStringList &arguments = {},
           const QList<std::pair<QString, QString>> &variables = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : environmentFor(busAddress, home) + variables)
            environment.insert(name, value);
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(QUARRYLUME_APP));
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start();
        EXPECT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
    }
    ~Launch()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(LAUNCH_BOUND_MS))
                process.kill();
        }
    }

    // What a Quarrylume started on this bus, with this home, needs.
    static QList<std::pair<QString, QString>> environmentFor(const QString &busAddress, const QString &home)
    {
        QList<std::pair<QString, QString>> variables{{QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress},
                                                     {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}};
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            variables.append({QLatin1String(name), home + QLatin1Char('/') + QLatin1String(name)});
        return variables;
    }
    static QString dataFolderOf(const QString &home) { return home + QStringLiteral("/XDG_DATA_HOME/Quarrylume"); }

    // Waits with the event loop running, so this process can answer the launch.
    bool ended() const
    {
        return QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning; }, LAUNCH_BOUND_MS);
    }
    // Everything printed so far.
    QString output()
    {
        m_output += QString::fromUtf8(process.readAll());
        return m_output;
    }

    // Bounds a launch that never ends; not a speed target.
    static constexpr int LAUNCH_BOUND_MS = 60000;
    QProcess process;

private:
    QString m_output;
};

// A connection of this process to a private bus, closed with the bus.
struct BusClient {
    explicit BusClient(PrivateBus &bus)
        : name(QStringLiteral("client-") + QUuid::createUuid().toString(QUuid::Id128)), connection(bus.connect(name))
    {
    }
    bool owns(const QString &busName) { return connection.interface()->isServiceRegistered(busName).value(); }
    // The process that owns `busName`; 0 when none does.
    qint64 ownerPid(const QString &busName)
    {
        const QDBusReply<uint> pid = connection.interface()->servicePid(busName);
        return pid.isValid() ? pid.value() : 0;
    }

    const QString name;
    QDBusConnection connection;
};

} // namespace quarrylume::testing
