#include "app/SingleInstance.h"

#include "model/Console.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace quarrylume {

namespace {

// A launch ends quickly even when the running one is busy; the request is
// still delivered and answered when it can be.
constexpr int HAND_OVER_TIMEOUT_MS = 2000;
// Claims and hand-overs of one launch: the owner may quit, or change, between them.
constexpr int CLAIM_ATTEMPTS = 4;

} // namespace

ApplicationActivationAdaptor::ApplicationActivationAdaptor(ActivationEndpoint *endpoint)
    : QDBusAbstractAdaptor(endpoint), m_endpoint(endpoint)
{
}

void ApplicationActivationAdaptor::Activate(const QVariantMap &, const QDBusMessage &message)
{
    m_endpoint->activate(message);
}

ActivationEndpoint::ActivationEndpoint(SingleInstance *instance) : m_instance(instance)
{
    new ApplicationActivationAdaptor(this);
}

SingleInstance::SingleInstance(QDBusConnection bus, const QString &name, Intent intent, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_name(name)
{
    if (!m_bus.isConnected())
        return; // Role::Alone
    m_answering.setObjectName(QStringLiteral("Quarrylume activation"));
    m_endpoint = new ActivationEndpoint(this);
    m_endpoint->moveToThread(&m_answering);
    // Destroyed on its own thread, where the adaptor relays its signals.
    connect(&m_answering, &QThread::finished, m_endpoint, &QObject::deleteLater);
    m_answering.start();
    // Registered before the name is claimed, so a launch that sees the name
    // always finds the object.
    m_registered = m_bus.registerObject(QLatin1String(OBJECT_PATH), m_endpoint, QDBusConnection::ExportAdaptors);
    m_role = claim(name, intent);
}

SingleInstance::~SingleInstance()
{
    release();
    m_answering.quit();
    m_answering.wait();
}

void SingleInstance::reopen() const
{
    if (m_reopen)
        m_reopen();
}

// Answering

void SingleInstance::receive(const QDBusMessage &call)
{
    // Answered here or later, never by the adaptor's automatic empty reply.
    call.setDelayedReply(true);
    std::lock_guard lock(m_mutex);
    if (m_quitting) {
        m_bus.send(call.createErrorReply(QLatin1String(QUITTING_ERROR), QStringLiteral("Quarrylume is quitting")));
        return;
    }
    const quint64 ticket = m_nextTicket++;
    m_waiting.insert(ticket, call);
    QMetaObject::invokeMethod(this, [this, ticket] { answer(ticket); }, Qt::QueuedConnection);
}

void SingleInstance::answer(quint64 ticket)
{
    QDBusMessage call;
    {
        std::lock_guard lock(m_mutex);
        if (!m_waiting.contains(ticket))
            return; // refused when the quit began
        call = m_waiting.take(ticket);
    }
    reopen();
    m_bus.send(call.createReply());
}

void SingleInstance::beginQuit()
{
    std::lock_guard lock(m_mutex);
    m_quitting = true;
    refuseWaiting();
}

void SingleInstance::refuseWaiting()
{
    for (const QDBusMessage &call : std::as_const(m_waiting))
        m_bus.send(call.createErrorReply(QLatin1String(QUITTING_ERROR), QStringLiteral("Quarrylume is quitting")));
    m_waiting.clear();
}

void SingleInstance::release()
{
    if (!m_registered)
        return;
    beginQuit();
    if (m_role == Role::Primary)
        m_bus.interface()->unregisterService(m_name);
    m_bus.unregisterObject(QLatin1String(OBJECT_PATH));
    m_registered = false;
}

// Claiming

SingleInstance::Role SingleInstance::claim(const QString &name, Intent intent)
{
    std::optional<std::chrono::steady_clock::time_point> quitDeadline;
    for (int attempt = 0; attempt < CLAIM_ATTEMPTS; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed = m_bus.interface()->registerService(
            name, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
        if (!claimed.isValid()) {
            m_failure = claimed.error().message();
            return Role::Unanswered;
        }
        if (claimed.value() == QDBusConnectionInterface::ServiceRegistered)
            return Role::Primary;
        if (intent == Intent::Serve)
            return Role::OtherServes;
        switch (handOver(name)) {
        case Answer::Taken:
            return Role::HandedOver;
        case Answer::NoOwner:
            break;
        case Answer::Quitting:
            if (!quitDeadline) {
                quitDeadline = std::chrono::steady_clock::now() + QUIT_WAIT;
                printLine(QStringLiteral("Quarrylume is quitting; this launch waits for it to end."));
            }
            waitForOwnerChange(name, *quitDeadline);
            if (std::chrono::steady_clock::now() >= *quitDeadline) {
                m_failure = QStringLiteral("it was still quitting after %1 s")
                                .arg(std::chrono::duration_cast<std::chrono::seconds>(QUIT_WAIT).count());
                return Role::Unanswered;
            }
            break;
        case Answer::Failed:
            return Role::Unanswered;
        }
    }
    m_failure = QStringLiteral("%1 changed hands while this launch asked for it").arg(name);
    return Role::Unanswered;
}

SingleInstance::Answer SingleInstance::handOver(const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(name, QLatin1String(OBJECT_PATH), QLatin1String(INTERFACE),
                                                       QStringLiteral("Activate"));
    call.setArguments({QVariantMap()});
    call.setAutoStartService(false); // never start a Quarrylume to ask it to show itself
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, HAND_OVER_TIMEOUT_MS);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Answer::Taken;
    if (reply.errorName() == QLatin1String(QUITTING_ERROR))
        return Answer::Quitting;
    if (reply.errorName() == QDBusError::errorString(QDBusError::ServiceUnknown)
        || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Answer::NoOwner;
    if (reply.errorName() == QDBusError::errorString(QDBusError::NoReply)
        || reply.errorName() == QDBusError::errorString(QDBusError::Timeout)) {
        // The same answer comes from an owner that left without replying: then this launch runs.
        if (!m_bus.interface()->isServiceRegistered(name).value())
            return Answer::NoOwner;
        return Answer::Taken; // delivered; the busy owner shows itself when it gets to it
    }
    m_failure = reply.errorMessage();
    return Answer::Failed;
}

void SingleInstance::waitForOwnerChange(const QString &name, std::chrono::steady_clock::time_point deadline)
{
    QDBusServiceWatcher watcher(name, m_bus, QDBusServiceWatcher::WatchForOwnerChange);
    QEventLoop loop;
    connect(&watcher, &QDBusServiceWatcher::serviceOwnerChanged, &loop, &QEventLoop::quit);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           deadline - std::chrono::steady_clock::now())));
    // Asked once the watcher listens, so a release just before is not missed.
    if (!m_bus.interface()->isServiceRegistered(name).value())
        return;
    loop.exec();
}

} // namespace quarrylume
