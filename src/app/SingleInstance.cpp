#include "app/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>

namespace quarrylume {

namespace {

// A launch ends quickly even when the running one is busy; the request is
// still delivered and answered when it can be.
constexpr int HAND_OVER_TIMEOUT_MS = 2000;

} // namespace

ApplicationActivationAdaptor::ApplicationActivationAdaptor(SingleInstance *instance)
    : QDBusAbstractAdaptor(instance), m_instance(instance)
{
}

void ApplicationActivationAdaptor::Activate(const QVariantMap &)
{
    m_instance->reopen();
}

SingleInstance::SingleInstance(QDBusConnection bus, const QString &name, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return; // Role::Alone
    new ApplicationActivationAdaptor(this);
    // Registered before the name is claimed, so a launch that sees the name
    // always finds the object.
    m_registered = m_bus.registerObject(QLatin1String(OBJECT_PATH), this, QDBusConnection::ExportAdaptors);
    m_role = claim(name);
}

SingleInstance::~SingleInstance()
{
    if (m_registered)
        m_bus.unregisterObject(QLatin1String(OBJECT_PATH));
}

void SingleInstance::reopen() const
{
    if (m_reopen)
        m_reopen();
}

SingleInstance::Role SingleInstance::claim(const QString &name)
{
    // Twice at most: the owner may quit between our claim and our call.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed = m_bus.interface()->registerService(
            name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (!claimed.isValid()) {
            m_failure = claimed.error().message();
            return Role::Unanswered;
        }
        if (claimed.value() == QDBusConnectionInterface::ServiceRegistered)
            return Role::Primary;
        const Role role = handOver(name);
        if (role != Role::Alone)
            return role;
    }
    m_failure = QStringLiteral("%1 changed hands while this launch asked for it").arg(name);
    return Role::Unanswered;
}

// Role::Alone when the name has no owner any more.
SingleInstance::Role SingleInstance::handOver(const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(name, QLatin1String(OBJECT_PATH), QLatin1String(INTERFACE),
                                                       QStringLiteral("Activate"));
    call.setArguments({QVariantMap()});
    call.setAutoStartService(false); // never start a Quarrylume to ask it to show itself
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, HAND_OVER_TIMEOUT_MS);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Role::HandedOver;
    if (reply.errorName() == QDBusError::errorString(QDBusError::ServiceUnknown)
        || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Role::Alone;
    if (reply.errorName() == QDBusError::errorString(QDBusError::NoReply)
        || reply.errorName() == QDBusError::errorString(QDBusError::Timeout)) {
        // The same answer comes from an owner that left without replying: then this launch runs.
        if (!m_bus.interface()->isServiceRegistered(name).value())
            return Role::Alone;
        return Role::HandedOver; // delivered; the busy owner shows itself when it gets to it
    }
    m_failure = reply.errorMessage();
    return Role::Unanswered;
}

} // namespace quarrylume
