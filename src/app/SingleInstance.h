#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace quarrylume {

// One running Quarrylume per session. The first launch owns the application's
// name on the session bus and answers org.freedesktop.Application.Activate
// there; a later launch asks it to show itself and ends. Only the session bus
// is used, so only the user's own session can ask.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr auto OBJECT_PATH = "/org/quarrylume/Quarrylume";
    static constexpr auto INTERFACE = "org.freedesktop.Application";

    enum class Role {
        Primary, // owns the name: run, and answer later launches
        HandedOver, // the running Quarrylume was asked to show itself: end with status 0
        Alone, // no session bus: run on its own
        Unanswered, // the name's owner did not take the hand-over: see failure()
    };

    // Registers the activation object on `bus`, then claims `name`.
    SingleInstance(QDBusConnection bus, const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    Role role() const { return m_role; }
    // Why the hand-over failed (Role::Unanswered).
    const QString &failure() const { return m_failure; }

    // What a later launch asks of the primary one (on the GUI thread).
    void setReopen(std::function<void()> reopen) { m_reopen = std::move(reopen); }
    void reopen() const;

private:
    Role claim(const QString &name);
    Role handOver(const QString &name);

    QDBusConnection m_bus;
    std::function<void()> m_reopen;
    Role m_role = Role::Alone;
    QString m_failure;
    bool m_registered = false;
};

// The freedesktop application interface, as far as a launch needs it.
class ApplicationActivationAdaptor final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit ApplicationActivationAdaptor(SingleInstance *instance);

public Q_SLOTS:
    void Activate(const QVariantMap &platformData);

private:
    SingleInstance *m_instance;
};

} // namespace quarrylume
