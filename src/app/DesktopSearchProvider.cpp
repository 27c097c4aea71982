/*
 * Answers the shell's search calls without holding up the GUI thread. The three lookup slots
 * report the call, then hand copies of the query and the arguments to a pool of at most two
 * threads. The empty value they return is not sent, because the worker sends the real reply on the
 * same connection. Activation and launch do no lookup: they go straight to the callbacks in
 * Actions, which may be left empty.
 */
#include "app/DesktopSearchProvider.h"

#include "library/PoolHandOff.h"
#include "model/Console.h"

#include <QDBusError>
#include <QDBusMetaType>

namespace quarrylume {

namespace {

QVariantMap resultMeta(const DesktopSearchQuery::Item &item)
{
    return {
        {QStringLiteral("id"), item.identifier},
        {QStringLiteral("name"), item.title},
        {QStringLiteral("description"), item.authorNames.join(QStringLiteral(", "))},
        {QStringLiteral("gicon"), QStringLiteral("application-pdf")},
    };
}

} // namespace

DesktopSearchProvider::DesktopSearchProvider(QObject *host, QDBusConnection connection, DesktopSearchQuery query,
                                             Actions actions)
    : QDBusAbstractAdaptor(host), m_connection(std::move(connection)), m_query(std::move(query)),
      m_actions(std::move(actions))
{
    // Qt D-Bus can marshal this list type only once it is registered, so this must come before the
    // first GetResultMetas reply.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    m_lookups.setMaxThreadCount(2);
}

DesktopSearchProvider::~DesktopSearchProvider() = default;

QObject *DesktopSearchProvider::publish(QDBusConnection connection, DesktopSearchQuery query, Actions actions,
                                        const QString &serviceName, QObject *parent)
{
    // The host is the provider's parent, so deleting the host removes both, as the failure path
    // below relies on.
    auto *host = new QObject(parent);
    new DesktopSearchProvider(host, connection, std::move(query), std::move(actions));
    // The object is registered before the name is claimed, so a caller that finds the name finds
    // the object too.
    const bool registered = connection.isConnected()
        && connection.registerObject(QLatin1String(OBJECT_PATH), host)
        && (serviceName.isEmpty() || connection.registerService(serviceName));
    if (!registered) {
        const QString reason = connection.lastError().isValid() ? connection.lastError().message()
                                                                  : QStringLiteral("no session bus");
        printLine(QStringLiteral("Desktop search provider unavailable: ") + reason);
        delete host;
        return nullptr;
    }
    return host;
}

void DesktopSearchProvider::noteCall() const
{
    if (m_actions.called)
        m_actions.called();
}

template <typename Work>
void DesktopSearchProvider::replyLater(const QDBusMessage &message, Work work)
{
    // Must be set before the slot returns, or Qt D-Bus would send the slot's empty return value as
    // the answer.
    message.setDelayedReply(true);
    // The task holds its own connection and message and does not touch this object's members from
    // the worker thread.
    poolhandoff::startOnPool(m_lookups, [connection = m_connection, message, work = std::move(work)]() mutable {
        connection.send(message.createReply(QVariant::fromValue(work())));
    });
}

QStringList DesktopSearchProvider::GetInitialResultSet(const QStringList &terms, const QDBusMessage &message)
{
    noteCall();
    replyLater(message, [query = m_query, terms] { return query.find(terms); });
    return {};
}

QStringList DesktopSearchProvider::GetSubsearchResultSet(const QStringList &previousResults, const QStringList &terms,
                                                         const QDBusMessage &message)
{
    noteCall();
    replyLater(message, [query = m_query, previousResults, terms] { return query.refine(previousResults, terms); });
    return {};
}

QList<QVariantMap> DesktopSearchProvider::GetResultMetas(const QStringList &identifiers, const QDBusMessage &message)
{
    noteCall();
    replyLater(message, [query = m_query, identifiers] {
        QList<QVariantMap> metas;
        for (const DesktopSearchQuery::Item &item : query.items(identifiers))
            metas.append(resultMeta(item));
        return metas;
    });
    return {};
}

void DesktopSearchProvider::ActivateResult(const QString &identifier, const QStringList &, uint)
{
    noteCall();
    if (m_actions.activateResult)
        m_actions.activateResult(identifier);
}

void DesktopSearchProvider::LaunchSearch(const QStringList &terms, uint)
{
    noteCall();
    if (m_actions.launchSearch)
        m_actions.launchSearch(terms.join(QLatin1Char(' ')));
}

} // namespace quarrylume
