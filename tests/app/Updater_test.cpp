/*
 * Checks version comparison, feed parsing and the whole update check, end to end, against an HTTP
 * server on the loopback interface. A test stores the feed address in the application settings,
 * the updater's controller fetches from that address, and the resulting answer is compared by
 * kind, text and download link. The address must be stored before a check starts. That settings
 * entry is shared by the tests, so the fixture clears it after each one.
 */
#include "app/UpdateFeed.h"
#include "app/Updater.h"
#include "model/ApplicationSettings.h"
#include "model/Error.h"
#include "support/LoopbackHttpServer.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QMessageBox>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace quarrylume;
using quarrylume::testing::LoopbackHttpServer;

namespace {

// Removing the key in the destructor also covers tests that a failed ASSERT ends early. Without it
// an address would leak into later tests, and the one that first expects no address at all would
// fail.
class FeedSetting : public ::testing::Test {
protected:
    ~FeedSetting() override { applicationSettings()->remove(QLatin1String(Updater::FEED_URL_KEY)); }
    // Takes a QVariant so that tests can also store what is not text, such as the number 42.
    static void store(const QVariant &value) { applicationSettings()->setValue(QLatin1String(Updater::FEED_URL_KEY), value); }
};

// The loopback server speaks plain http, which an Updater built without options refuses, so the
// scheme has to be allowed here. The default version 1.4.0 is the one the feed versions in the
// tests below are measured against.
UpdateController::Options loopbackOptions(QString currentVersion = QStringLiteral("1.4.0"))
{
    UpdateController::Options options;
    options.currentVersion = std::move(currentVersion);
    options.allowedSchemes = {QStringLiteral("http")};
    options.timeout = std::chrono::milliseconds(3000);
    return options;
}

// Runs an event loop until the coroutine finishes, so a test can use the answer like an ordinary
// return value.
UpdateCheckAnswer checkOnce(UpdateController &controller)
{
    return QCoro::waitFor(controller.check());
}

} // namespace

TEST(UpdateFeedTest, VersionsCompareNumericallyPartByPart)
{
    struct Case {
        const char *a;
        const char *b;
        std::optional<int> order;
    };
    // Parts compare as numbers: 1.10 is above 1.9 because 10 > 9, though as text it would sort
    // below. Missing parts count as zero, so 1 equals 1.0. An empty text, an empty part, or
    // anything but ASCII digits between the dots gives no order at all, not "older".
    const Case cases[] = {
        {"1.0.0", "1.0.0", 0}, {"1", "1.0", 0},       {"1.10", "1.9", 1},     {"0.9.9", "1.0", -1},
        {"2", "10", -1},       {"1.2.3", "1.2", 1},   {"", "1", std::nullopt}, {"1.2-beta", "1", std::nullopt},
        {"v1.2", "1", std::nullopt}, {"1..2", "1", std::nullopt}, {"1.", "1", std::nullopt},
        {"１.0", "1", std::nullopt}, // full-width digit
    };
    for (const Case &c : cases)
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.order) << c.a << " vs " << c.b;
}

TEST(UpdateFeedTest, FeedsAreReadOrRefusedWithAReason)
{
    struct Case {
        const char *json;
        // 1 means the text is not a JSON object, 2 that the version is missing, not a string or
        // not comparable, 3 that the link is missing, not https or has no host.
        qint64 errorCode; // 0: valid
    };
    // Key order, unknown keys and spaces around the version do not matter. The javascript case
    // needs the R"x( delimiter because its text contains )" and would end a plain raw string
    // early.
    const Case cases[] = {
        {R"({"version": "1.2.0", "url": "https://example.org/get"})", 0},
        {R"({"url": "https://example.org/get", "version": " 2 ", "notes": "x"})", 0},
        {"not json", 1},
        {R"(["1.2.0", "https://example.org"])", 1},
        {R"({"url": "https://example.org/get"})", 2},
        {R"({"version": 3, "url": "https://example.org/get"})", 2},
        {R"({"version": "1.2.0-rc1", "url": "https://example.org/get"})", 2},
        {R"({"version": "1.2.0"})", 3},
        {R"({"version": "1.2.0", "url": "http://example.org/get"})", 3},
        {R"x({"version": "1.2.0", "url": "javascript:alert(1)"})x", 3},
        {R"({"version": "1.2.0", "url": "https://"})", 3},
    };
    for (const Case &c : cases) {
        try {
            const UpdateFeed feed = UpdateFeed::parse(QByteArray(c.json));
            // Reached only when parsing succeeds, so a feed that should have been refused fails
            // here with its non-zero code.
            EXPECT_EQ(c.errorCode, 0) << c.json;
            EXPECT_EQ(feed.downloadUrl.scheme(), QStringLiteral("https"));
        } catch (const Error &error) {
            EXPECT_EQ(error.code(), c.errorCode) << c.json;
            EXPECT_EQ(error.domain(), QStringLiteral("Updater"));
            EXPECT_FALSE(error.description().isEmpty());
        }
    }
}

TEST_F(FeedSetting, FeedAddressIsTheStoredTextReadAfreshAndUnchecked)
{
    EXPECT_EQ(Updater::supplyFeedURL(), std::nullopt);
    store(QStringLiteral(" not even a URL "));
    EXPECT_EQ(Updater::supplyFeedURL(), QStringLiteral(" not even a URL "));
    store(QStringLiteral("https://example.org/feed.json"));
    EXPECT_EQ(Updater::supplyFeedURL(), QStringLiteral("https://example.org/feed.json"));
    // A stored number is not turned into the text "42"; it reads as no address.
    store(42);
    EXPECT_EQ(Updater::supplyFeedURL(), std::nullopt);
}

TEST_F(FeedSetting, FeedAddressWithACommaReadsAsOneAddress)
{
    // Written by hand into the settings file, where QSettings takes unquoted
    // commas for a list.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Quarrylume");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/Quarrylume.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // QSettings keeps keys without a group under [General]. The key must match
    // Updater::FEED_URL_KEY for the read below to find it.
    file.write("[General]\nQuarrylumeUpdateFeedURL=https://example.org/feed?v=1,2\n");
    file.close();
    EXPECT_EQ(Updater::supplyFeedURL(), QStringLiteral("https://example.org/feed?v=1,2"));
}

TEST_F(FeedSetting, OversizedFeedIsRefusedWithAReason)
{
    // Valid JSON with a version above 1.4.0, so size is the only reason left to refuse it.
    QByteArray huge = R"({"version": "9.0", "url": "https://example.org/get", "padding": ")";
    huge += QByteArray(200 * 1024, 'x') + "\"}";
    LoopbackHttpServer server;
    store(server.baseUrl() + QStringLiteral("/feed.json"));
    Updater updater(loopbackOptions());
    // Without an announced length the excess can only be noticed from the bytes as they arrive, so
    // both ways are tried.
    for (const bool announced : {true, false}) {
        LoopbackHttpServer::Response response = LoopbackHttpServer::Response::json(huge);
        response.announceLength = announced;
        server.setRoute(QStringLiteral("/feed.json"), response);
        const UpdateCheckAnswer answer = checkOnce(updater.controller());
        EXPECT_EQ(answer.kind, UpdateCheckAnswer::Kind::Failed) << announced;
        EXPECT_TRUE(answer.text.contains(QStringLiteral("64 KiB"))) << answer.text.toStdString();
    }

    // Just under the limit is read.
    QByteArray fits = R"({"version": "9.0", "url": "https://example.org/get", "padding": ")";
    // The 2 leaves room for the closing quote and brace, making exactly 65536 bytes: a feed of the
    // full 64 KiB is still accepted.
    fits += QByteArray(64 * 1024 - fits.size() - 2, 'x') + "\"}";
    ASSERT_EQ(fits.size(), 64 * 1024);
    LoopbackHttpServer::Response response = LoopbackHttpServer::Response::json(fits);
    response.announceLength = false;
    server.setRoute(QStringLiteral("/feed.json"), response);
    EXPECT_EQ(checkOnce(updater.controller()).kind, UpdateCheckAnswer::Kind::UpdateAvailable);
}

TEST_F(FeedSetting, PlainHttpFeedIsRefusedWithoutAnyRequest)
{
    LoopbackHttpServer server;
    server.setRoute(QStringLiteral("/feed"), LoopbackHttpServer::Response::json(R"({"version": "9", "url": "https://x.org"})"));
    store(server.baseUrl() + QStringLiteral("/feed"));
    Updater updater; // https only, like the application's

    const UpdateCheckAnswer answer = checkOnce(updater.controller());
    EXPECT_EQ(answer.kind, UpdateCheckAnswer::Kind::Failed);
    EXPECT_TRUE(answer.text.contains(QStringLiteral("https")));
    // The scheme is judged before any connection is made.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FeedSetting, NoFeedAddressAnswersWithoutFetching)
{
    Updater updater;
    EXPECT_EQ(checkOnce(updater.controller()).kind, UpdateCheckAnswer::Kind::NoFeed);
    // An entry that exists but holds an empty text counts as no address too.
    store(QString());
    EXPECT_EQ(checkOnce(updater.controller()).kind, UpdateCheckAnswer::Kind::NoFeed);
}

TEST_F(FeedSetting, AnswersFollowTheFetchedFeed)
{
    struct Case {
        LoopbackHttpServer::Response response;
        UpdateCheckAnswer::Kind kind;
    };
    // Against 1.4.0, 1.10.0 is newer (10 > 4), 1.4 is equal and 1.3.9 older. The last case has a
    // valid, newer feed, so status 500 alone makes it fail.
    const Case cases[] = {
        {LoopbackHttpServer::Response::json(R"({"version": "1.10.0", "url": "https://example.org/get"})"),
         UpdateCheckAnswer::Kind::UpdateAvailable},
        {LoopbackHttpServer::Response::json(R"({"version": "1.4", "url": "https://example.org/get"})"),
         UpdateCheckAnswer::Kind::UpToDate},
        {LoopbackHttpServer::Response::json(R"({"version": "1.3.9", "url": "https://example.org/get"})"),
         UpdateCheckAnswer::Kind::UpToDate},
        {LoopbackHttpServer::Response::json(R"({"version": "2.0", "url": "http://example.org/get"})"),
         UpdateCheckAnswer::Kind::Failed},
        {LoopbackHttpServer::Response::json("<html>", 200), UpdateCheckAnswer::Kind::Failed},
        {LoopbackHttpServer::Response::json(R"({"version": "2.0", "url": "https://x.org"})", 500),
         UpdateCheckAnswer::Kind::Failed},
    };
    LoopbackHttpServer server;
    store(server.baseUrl() + QStringLiteral("/feed.json"));
    Updater updater(loopbackOptions());
    for (const Case &c : cases) {
        server.setRoute(QStringLiteral("/feed.json"), c.response);
        const UpdateCheckAnswer answer = checkOnce(updater.controller());
        EXPECT_EQ(answer.kind, c.kind) << c.response.body.constData();
        EXPECT_EQ(answer.downloadUrl.has_value(), c.kind == UpdateCheckAnswer::Kind::UpdateAvailable);
    }
    // One request per check: answers are not reused from an earlier check, and failed ones are not
    // retried.
    EXPECT_EQ(server.requests().size(), qsizetype(std::size(cases)));
}

TEST_F(FeedSetting, FlagIsFalseWhileACheckRunsAndTheAnswerIsWindowModal)
{
    LoopbackHttpServer server;
    server.setRoute(QStringLiteral("/feed"),
                    LoopbackHttpServer::Response::json(R"({"version": "3.0", "url": "https://example.org/get"})"));
    store(server.baseUrl() + QStringLiteral("/feed"));
    Updater updater(loopbackOptions());
    EXPECT_TRUE(updater.canCheckForUpdates()); // the controller's value, taken at creation
    // Must be attached before the check starts, or the first change would be missed.
    QSignalSpy flagChanges(&updater, &Updater::canCheckForUpdatesChanged);
    QWidget window;
    window.show();

    server.holdConnections(); // the check runs until the test lets the server answer
    updater.controller().checkForUpdates(&window);
    // Waits until the request has reached the server, so the check is certainly under way when the
    // flag is read.
    QTRY_COMPARE_WITH_TIMEOUT(server.heldConnections(), 1, 5000);
    EXPECT_FALSE(updater.canCheckForUpdates());
    updater.controller().checkForUpdates(&window); // ignored while running
    EXPECT_FALSE(updater.canCheckForUpdates());
    server.answerHeld();
    QTRY_VERIFY_WITH_TIMEOUT(updater.canCheckForUpdates(), 5000);
    // True to false at the start and back at the end; the ignored second call adds neither a
    // change nor a request.
    EXPECT_EQ(flagChanges.count(), 2);
    EXPECT_EQ(server.requests().size(), 1);

    // The message box is found as a child of the window passed to checkForUpdates.
    const QList<QMessageBox *> boxes = window.findChildren<QMessageBox *>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.front()->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(boxes.front()->informativeText().contains(QStringLiteral("https://example.org/get")));
    boxes.front()->close();
}
