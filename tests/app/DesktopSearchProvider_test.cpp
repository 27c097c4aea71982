/*
 * Checks the desktop search at two levels over one small store: the query that reads the store's
 * file, and the provider that answers GNOME Shell's search calls over D-Bus. The fixture writes
 * the papers and waits for them, and each test then reads them through queries made from the file
 * path. In the bus test the provider and its client share this process and thread on separate
 * connections, so a call can be answered only while the event loop runs.
 */
#include "app/DesktopSearchProvider.h"
#include "app/DesktopSearchQuery.h"
#include "mirror/DesktopSearchIndex.h"
#include "support/TempDataFolder.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusMessage>
#include <QUuid>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace quarrylume;
using quarrylume::testing::TempDataFolder;

namespace {

const QString DOMAIN = QStringLiteral("org.quarrylume.papers");

// Leaves out the description and the creation date. A paper belongs to DOMAIN unless the caller
// names another domain.
SearchIndexItem item(const QString &id, const QString &title, QStringList authors, QStringList keywords,
                     const QString &domain = DOMAIN)
{
    return {.uniqueIdentifier = id, .domainIdentifier = domain, .contentType = QStringLiteral("application/pdf"),
            .title = title, .authorNames = std::move(authors), .keywords = std::move(keywords),
            .contentDescription = std::nullopt, .contentCreationDate = std::nullopt};
}

// A mirror store with four papers, one of them in another domain.
class DesktopSearchTest : public ::testing::Test {
protected:
    // Fills the store and keeps just its file path: the index object is gone when a test starts,
    // so the queries depend on the file alone.
    DesktopSearchTest()
    {
        DesktopSearchIndex index(folder.path());
        // Atomic, so that the completion may run on another thread than the one that polls it.
        std::atomic<bool> written = false;
        index.indexItems({item(QStringLiteral("a"), QStringLiteral("An Élan of Quantum Fields"), {QStringLiteral("Ada Lovelace")},
                               {QStringLiteral("Physics")}),
                          item(QStringLiteral("b"), QStringLiteral("Neural Networks"), {QStringLiteral("Bea Quantum")},
                               {QStringLiteral("Machine Learning")}),
                          item(QStringLiteral("c"), QStringLiteral("100% Sure_Things"), {QStringLiteral("Cy")}, {}),
                          item(QStringLiteral("x"), QStringLiteral("Quantum Elsewhere"), {}, {}, QStringLiteral("other"))},
                         [&](const std::optional<Error> &error) {
                             EXPECT_FALSE(error.has_value());
                             written = true;
                         });
        // The completion refers to the local `written`, so the constructor must not return before
        // it has run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return written.load(); }));
        filePath = index.filePath();
    }

    // A new query for each call, so the tests share no query state, just the file.
    DesktopSearchQuery query() const { return DesktopSearchQuery(filePath, DOMAIN); }

    TempDataFolder folder;
    QString filePath;
};

} // namespace

TEST_F(DesktopSearchTest, EveryTermMustOccurInTitleAuthorsOrTagsIgnoringCase)
{
    struct Case {
        QStringList terms;
        QStringList found;
    };
    // The ids are expected in this order. Terms may match in different fields: for "QUANTUM" and
    // "physics" paper a has one in its title and the other in its tags. "n%s" and "e_l" would hit
    // paper b if % and _ were wildcards, through "Neural Networks" and the "e l" in "Machine
    // Learning". An empty list of terms finds nothing, not everything.
    const Case cases[] = {
        {{QStringLiteral("quantum")}, {QStringLiteral("a"), QStringLiteral("b")}}, // title, author; not the other domain
        {{QStringLiteral("QUANTUM"), QStringLiteral("physics")}, {QStringLiteral("a")}},
        {{QStringLiteral("élan")}, {QStringLiteral("a")}}, // beyond ASCII
        {{QStringLiteral("machine learning")}, {QStringLiteral("b")}},
        {{QStringLiteral("0% s")}, {QStringLiteral("c")}}, // no wildcards
        {{QStringLiteral("e_t")}, {QStringLiteral("c")}},
        {{QStringLiteral("n%s")}, {}},
        {{QStringLiteral("e_l")}, {}},
        {{QStringLiteral("quantum"), QStringLiteral("nothing")}, {}},
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(query().find(c.terms), c.found) << c.terms.join(QLatin1Char('|')).toStdString();

    // Refining keeps the order of the ids it is given, b before a, and drops an id that the store
    // does not hold.
    EXPECT_EQ(query().refine({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("gone")}, {QStringLiteral("quant")}),
              (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // A store that does not exist yet gives an empty result, as on a desktop where nothing has
    // been indexed.
    EXPECT_TRUE(DesktopSearchQuery(folder.scratch() + QStringLiteral("/missing.db"), DOMAIN)
                    .find({QStringLiteral("quantum")})
                    .isEmpty());
}

TEST_F(DesktopSearchTest, ShellQuestionsAreAnsweredOnTheSessionBus)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    QStringList activated;
    QStringList launched;
    // The callbacks write into the two lists above, which therefore have to outlive the published
    // host.
    QObject *host = DesktopSearchProvider::publish(
        bus, query(),
        {.activateResult = [&](const QString &id) { activated.append(id); },
         .launchSearch = [&](const QString &text) { launched.append(text); },
         .called = {}},
        QString(), nullptr); // on this connection's unique name: tests may run side by side
    ASSERT_NE(host, nullptr);
    // The guards run in reverse order at the end: the client disconnects, the object path is
    // unregistered, and the host is deleted last.
    const std::unique_ptr<QObject> unpublish(host);
    const auto cleanup = qScopeGuard([&] { bus.unregisterObject(QLatin1String(DesktopSearchProvider::OBJECT_PATH)); });

    // Qt keeps connections by name for the whole process, so a fresh name gives a connection
    // separate from the shared session one.
    const QString clientName = QStringLiteral("client-") + QUuid::createUuid().toString(QUuid::Id128);
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, clientName);
    const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(clientName); });
    // The provider answers on this same thread, so a blocking call would starve it. The call is
    // sent asynchronously and the event loop runs until the reply is there.
    const auto call = [&](const QString &method, const QVariantList &arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(bus.baseService(),
                                                              QLatin1String(DesktopSearchProvider::OBJECT_PATH),
                                                              QStringLiteral("org.gnome.Shell.SearchProvider2"), method);
        message.setArguments(arguments);
        QDBusPendingCall pending = client.asyncCall(message, 5000);
        // Waits longer than the call's own 5000 ms, so a call without an answer ends as a D-Bus
        // error with a message, not as a bare timeout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 6000));
        EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
        return pending.reply();
    };

    const QDBusMessage initial = call(QStringLiteral("GetInitialResultSet"), {QStringList{QStringLiteral("quantum")}});
    EXPECT_EQ(initial.arguments().value(0).toStringList(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    // Narrows the earlier result: both papers match "quantum", but only b also has "neural", so a
    // drops out.
    const QDBusMessage sub = call(QStringLiteral("GetSubsearchResultSet"),
                                  {QStringList{QStringLiteral("a"), QStringLiteral("b")},
                                   QStringList{QStringLiteral("quantum"), QStringLiteral("neural")}});
    EXPECT_EQ(sub.arguments().value(0).toStringList(), QStringList{QStringLiteral("b")});

    // Does not go through `call`, because the reply is read as a typed list of maps.
    QDBusPendingReply<QList<QVariantMap>> metas = client.asyncCall([&] {
        QDBusMessage message = QDBusMessage::createMethodCall(bus.baseService(),
                                                              QLatin1String(DesktopSearchProvider::OBJECT_PATH),
                                                              QStringLiteral("org.gnome.Shell.SearchProvider2"),
                                                              QStringLiteral("GetResultMetas"));
        message.setArguments({QStringList{QStringLiteral("b"), QStringLiteral("unknown")}});
        return message;
    }());
    ASSERT_TRUE(QTest::qWaitFor([&] { return metas.isFinished(); }, 6000));
    ASSERT_FALSE(metas.isError()) << metas.error().message().toStdString();
    // The unknown id is skipped without an error, so two ids give one entry.
    ASSERT_EQ(metas.value().size(), 1);
    EXPECT_EQ(metas.value().front().value(QStringLiteral("id")).toString(), QStringLiteral("b"));
    EXPECT_EQ(metas.value().front().value(QStringLiteral("name")).toString(), QStringLiteral("Neural Networks"));
    EXPECT_EQ(metas.value().front().value(QStringLiteral("description")).toString(), QStringLiteral("Bea Quantum"));

    // The last argument is the event's timestamp, which the interface takes as an unsigned
    // integer, hence 0u.
    call(QStringLiteral("ActivateResult"), {QStringLiteral("b"), QStringList{QStringLiteral("quantum")}, 0u});
    EXPECT_EQ(activated, QStringList{QStringLiteral("b")});
    // The terms arrive as a list and reach the callback as one text, joined by a space.
    call(QStringLiteral("LaunchSearch"), {QStringList{QStringLiteral("quantum"), QStringLiteral("fields")}, 0u});
    EXPECT_EQ(launched, QStringList{QStringLiteral("quantum fields")});
}
