#include "OpenedUrls.h"

#include "ui/FileActions.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QObject>
#include <QStringList>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quarrylume::testing {

// Stands in for the desktop's file manager on the session bus.
class FakeFileManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    bool refuses = false;
    QList<QStringList> shown;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
        if (refuses)
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
    }
};

namespace {

const QString PAPER = QStringLiteral("/papers/deep nets #2.pdf");

class FileActionsTest : public ::testing::Test {
protected:
    OpenedUrls opened;
};

// The file manager's own connection, apart from the one the program calls on.
class FileManagerOnTheBus : public FileActionsTest {
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus; run under dbus-run-session";
        bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-file-manager"));
        ASSERT_TRUE(bus.isConnected());
        if (!bus.registerService(FileActions::FILE_MANAGER_SERVICE))
            GTEST_SKIP() << "a file manager already serves this session bus";
        ASSERT_TRUE(bus.registerObject(FileActions::FILE_MANAGER_PATH, &fileManager, QDBusConnection::ExportAllSlots));
    }

    void TearDown() override
    {
        if (!bus.isConnected())
            return;
        bus.unregisterObject(FileActions::FILE_MANAGER_PATH);
        bus.unregisterService(FileActions::FILE_MANAGER_SERVICE);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    }

    FakeFileManager fileManager;
    QDBusConnection bus{QString()};
};

TEST_F(FileActionsTest, OpensTheFileWithTheDesktopsApplication)
{
    FileActions().openInDefaultApp(PAPER);
    EXPECT_EQ(opened.urls(), QList<QUrl>({QUrl::fromLocalFile(PAPER)}));
}

TEST_F(FileActionsTest, WithoutABusOpensTheFolder)
{
    FileActions(QDBusConnection(QStringLiteral("never-connected"))).revealInFileViewer(PAPER);
    EXPECT_EQ(opened.urls(), QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/papers"))}));
}

TEST_F(FileManagerOnTheBus, AsksTheFileManagerToShowTheFile)
{
    FileActions().revealInFileViewer(PAPER);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty(); }, 5000));
    EXPECT_EQ(fileManager.shown, QList<QStringList>({{QStringLiteral("file:///papers/deep%20nets%20%232.pdf")}}));
    QTest::qWait(50); // a reply that failed would open the folder by now
    EXPECT_TRUE(opened.urls().isEmpty());
}

TEST_F(FileManagerOnTheBus, AFileManagerThatFailsGivesWayToTheFolder)
{
    fileManager.refuses = true;
    FileActions().revealInFileViewer(PAPER);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.urls().isEmpty(); }, 5000));
    EXPECT_EQ(fileManager.shown.size(), 1);
    EXPECT_EQ(opened.urls(), QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/papers"))}));
}

} // namespace
} // namespace quarrylume::testing

#include "FileActions_test.moc"
