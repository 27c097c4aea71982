#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QString>
#include <QThread>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <mutex>

namespace quarrylume {

class ActivationEndpoint;

// One running Quarrylume per session. The first launch owns the application's
// name on the session bus and answers org.freedesktop.Application.Activate
// there; a later launch asks it to show itself and ends. Only the session bus
// is used, so only the user's own session can ask.
//
// The owner answers on a thread of its own, so that a launch gets an answer
// also while the GUI thread is busy quitting. From the first step of its quit
// it refuses with QUITTING_ERROR, and keeps the name until release(); a launch
// refused that way waits for the name to be given up and then runs itself.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr auto OBJECT_PATH = "/org/quarrylume/Quarrylume";
    static constexpr auto INTERFACE = "org.freedesktop.Application";
    static constexpr auto QUITTING_ERROR = "org.quarrylume.Quarrylume.Error.Quitting";
    // How long a launch waits for a quitting Quarrylume to give up the name.
    static constexpr std::chrono::milliseconds QUIT_WAIT{10000};

    enum class Role {
        Primary, // owns the name: run, and answer later launches
        HandedOver, // the running Quarrylume was asked to show itself: end with status 0
        Alone, // no session bus: run on its own
        Unanswered, // the name's owner did not take the hand-over: see failure()
        OtherServes, // (Intent::Serve) another Quarrylume owns the name: end with status 0
    };

    enum class Intent {
        Show, // a launch by the user: a running Quarrylume is asked to show itself
        Serve, // a start by the bus: a running Quarrylume already serves it
    };

    // Registers the activation object on `bus`, then claims `name`.
    SingleInstance(QDBusConnection bus, const QString &name, Intent intent = Intent::Show, QObject *parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return m_role; }
    // Why the hand-over failed (Role::Unanswered).
    const QString &failure() const { return m_failure; }

    // What a later launch asks of the primary one (on the GUI thread).
    void setReopen(std::function<void()> reopen) { m_reopen = std::move(reopen); }
    void reopen() const;

    // The application began to quit: later launches are refused as quitting.
    void beginQuit();
    // Gives up the name, so that a waiting launch can take it, and stops
    // answering. Called once the quitting application's work has drained.
    void release();

private:
    friend class ActivationEndpoint;
    enum class Answer { Taken, Quitting, NoOwner, Failed };

    Role claim(const QString &name, Intent intent);
    Answer handOver(const QString &name);
    // Waits, with a local event loop, until `name` changes hands or `deadline` passes.
    void waitForOwnerChange(const QString &name, std::chrono::steady_clock::time_point deadline);

    // The endpoint's thread hands a call over to the GUI thread, which answers it.
    void receive(const QDBusMessage &call);
    void answer(quint64 ticket);
    void refuseWaiting();

    QDBusConnection m_bus;
    QString m_name;
    std::function<void()> m_reopen;
    Role m_role = Role::Alone;
    QString m_failure;

    QThread m_answering;
    ActivationEndpoint *m_endpoint = nullptr;
    bool m_registered = false;

    std::mutex m_mutex; // guards what both threads use below
    bool m_quitting = false;
    quint64 m_nextTicket = 0;
    QHash<quint64, QDBusMessage> m_waiting; // calls handed to the GUI thread, not yet answered
};

// The registered object; lives on the instance's answering thread.
class ActivationEndpoint final : public QObject {
    Q_OBJECT
public:
    explicit ActivationEndpoint(SingleInstance *instance);
    void activate(const QDBusMessage &call) { m_instance->receive(call); }

private:
    SingleInstance *m_instance;
};

// The freedesktop application interface, as far as a launch needs it.
class ApplicationActivationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationActivationAdaptor(ActivationEndpoint *endpoint);

public Q_SLOTS:
    void Activate(const QVariantMap &platformData, const QDBusMessage &message);

private:
    ActivationEndpoint *m_endpoint;
};

} // namespace quarrylume
