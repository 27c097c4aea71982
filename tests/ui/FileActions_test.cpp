/*
 * Checks how a file is opened with its application and how it is shown in its folder. Opened URLs
 * are recorded, and showing a file goes over D-Bus to a file manager, with the parent folder
 * opened instead when there is no bus or the call fails. The D-Bus tests play both sides in one
 * process, so they must let the event loop run before they look at the outcome.
 */
#include "OpenedUrls.h"

#include "support/PrivateBus.h"
#include "ui/FileActions.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QStringList>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quarrylume::testing {

// Stands in for the desktop's file manager.
class FakeFileManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // When set, ShowItems still records the call but answers it with an error.
    bool refuses = false;
    // Holds one entry per call, each the full list of URIs from that call.
    QList<QStringList> shown;

public Q_SLOTS:
    // Qt exports the slot by its name and parameter types, so these must match what the caller
    // sends. sendErrorReply comes from QDBusContext and needs a call that arrived over the bus.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
        if (refuses)
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
    }
};

namespace {

// The space and the # must both be escaped in a URL: a bare # would start a fragment and cut the
// path short.
const QString PAPER = QStringLiteral("/papers/deep nets #2.pdf");

class FileActionsTest : public ::testing::Test {
protected:
    OpenedUrls opened;
};

// A file manager on a bus of the test's own, on its own connection apart from
// the one the program calls on: the well-known name is free in every test.
class FileManagerOnTheBus : public FileActionsTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-made bus.
        ASSERT_FALSE(bus.address().isEmpty()) << bus.failure().toStdString();
        QDBusConnection manager = bus.connect(QStringLiteral("fake-file-manager"));
        ASSERT_TRUE(manager.isConnected()) << manager.lastError().message().toStdString();
        ASSERT_TRUE(manager.registerService(FileActions::FILE_MANAGER_SERVICE));
        ASSERT_TRUE(manager.registerObject(FileActions::FILE_MANAGER_PATH, &fileManager, QDBusConnection::ExportAllSlots));
        program = bus.connect(QStringLiteral("program"));
        ASSERT_TRUE(program.isConnected());
    }

    // Every reply the program waits for has come and been handled.
    static bool repliesHandled()
    {
        // Relies on the watchers being children of the application object, where findChildren
        // looks for them at any depth.
        return QCoreApplication::instance()->findChildren<QDBusPendingCallWatcher *>().isEmpty();
    }

    FakeFileManager fileManager;
    PrivateBus bus;
    // QDBusConnection has no default constructor, so a placeholder stands here until SetUp assigns
    // the real connection.
    QDBusConnection program{QString()};
};

TEST_F(FileActionsTest, OpensTheFileWithTheDesktopsApplication)
{
    FileActions().openInDefaultApp(PAPER);
    EXPECT_EQ(opened.urls(), QList<QUrl>({QUrl::fromLocalFile(PAPER)}));
}

TEST_F(FileActionsTest, WithoutABusOpensTheFolder)
{
    // A name that was never connected gives a disconnected QDBusConnection. The folder must open
    // within the call, as the next line does not wait.
    FileActions(QDBusConnection(QStringLiteral("never-connected"))).revealInFileViewer(PAPER);
    EXPECT_EQ(opened.urls(), QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/papers"))}));
}

TEST_F(FileManagerOnTheBus, AsksTheFileManagerToShowTheFile)
{
    FileActions(program).revealInFileViewer(PAPER);
    // Seeing the call is not enough: an error reply could still open the folder, so the empty list
    // below only counts once the replies are handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty() && repliesHandled(); }, 10000));
    EXPECT_EQ(fileManager.shown, QList<QStringList>({{QStringLiteral("file:///papers/deep%20nets%20%232.pdf")}}));
    EXPECT_TRUE(opened.urls().isEmpty());
}

TEST_F(FileManagerOnTheBus, AFileManagerThatFailsGivesWayToTheFolder)
{
    fileManager.refuses = true;
    FileActions(program).revealInFileViewer(PAPER);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.urls().isEmpty(); }, 10000));
    EXPECT_EQ(fileManager.shown.size(), 1);
    EXPECT_EQ(opened.urls(), QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/papers"))}));
}

} // namespace
} // namespace quarrylume::testing

#include "FileActions_test.moc"
