#pragma once

#include "app/ApplicationId.h"
#include "app/DesktopSearchQuery.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>

#include <functional>

namespace quarrylume {

// The GNOME Shell search provider: the shell asks for the papers whose title,
// authors or tags hold the typed terms, and for their names; choosing one
// opens it in a reader. Lookups run off the GUI thread and answer with a
// delayed reply. The shell finds the provider through the installed
// search-provider file (data/), under SERVICE_NAME and OBJECT_PATH.
class DesktopSearchProvider final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")
public:
    static constexpr auto SERVICE_NAME = APPLICATION_ID;
    static constexpr auto OBJECT_PATH = "/org/quarrylume/Quarrylume/SearchProvider";

    struct Actions {
        std::function<void(const QString &paperId)> activateResult;
        std::function<void(const QString &text)> launchSearch;
        // Any call of the shell's, before it is answered.
        std::function<void()> called;
    };

    // An adaptor of `host`, answering on `connection`.
    DesktopSearchProvider(QObject *host, QDBusConnection connection, DesktopSearchQuery query, Actions actions);
    ~DesktopSearchProvider() override;

    // Makes a host for a provider and registers it at OBJECT_PATH and, when
    // `serviceName` is given, under that name. Prints a line and gives null
    // when the bus refuses.
    static QObject *publish(QDBusConnection connection, DesktopSearchQuery query, Actions actions,
                            const QString &serviceName, QObject *parent);

public Q_SLOTS:
    QStringList GetInitialResultSet(const QStringList &terms, const QDBusMessage &message);
    QStringList GetSubsearchResultSet(const QStringList &previousResults, const QStringList &terms,
                                      const QDBusMessage &message);
    QList<QVariantMap> GetResultMetas(const QStringList &identifiers, const QDBusMessage &message);
    void ActivateResult(const QString &identifier, const QStringList &terms, uint timestamp);
    void LaunchSearch(const QStringList &terms, uint timestamp);

private:
    void noteCall() const;
    // Answers `message` later with what `work` gives, computed on the pool.
    template <typename Work>
    void replyLater(const QDBusMessage &message, Work work);

    QDBusConnection m_connection;
    DesktopSearchQuery m_query;
    Actions m_actions;
    QThreadPool m_lookups; // last: waits for lookups still running
};

} // namespace quarrylume
