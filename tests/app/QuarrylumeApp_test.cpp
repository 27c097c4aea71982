/*
 * Runs the application object inside the test process with real windows, a temporary session file
 * and the library fixture's services, and checks its menu state, windows, session, About panel,
 * updates and desktop search entry points. The fixture hands the application callbacks that reach
 * back into the fixture, so the application is destroyed first. Windows activate, open and close
 * through the event loop, so the tests poll for the result instead of reading it at once. The last
 * tests start the real program on a private bus to check that launches sharing a bus leave one
 * running.
 */
#include "app/AboutDialog.h"
#include "app/AboutInfo.h"
#include "app/ApplicationId.h"
#include "app/QuarrylumeApp.h"
#include "app/SingleInstance.h"
#include "app/ProgramLaunch.h"
#include "app/Updater.h"
#include "library/LibraryFixture.h"
#include "model/ApplicationSettings.h"
#include "reader/ReaderServices.h"
#include "reader/SessionManager.h"
#include "support/LoopbackHttpServer.h"
#include "support/PrivateBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUuid>
#include <QtTest/QTest>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

// Owns the session and the application on top of the library fixture's store and services. Each
// test starts with no session file and no window.
class QuarrylumeAppTest : public LibraryFixture {
protected:
    QuarrylumeAppTest()
    {
        QFile::remove(sessionPath);
        session = std::make_unique<SessionManager>(sessionPath);
        // The callbacks capture the fixture and look up its members when they are called, so a
        // test can register requests in the session after the application has been made.
        app = std::make_unique<QuarrylumeApp>(QuarrylumeApp::Setup{
            .services = [this] { return services(); },
            .storedSessions = [this] { return session->activeSessions(); },
            .saveSession = [this] { session->save(); },
            .readerServices = [this] { return readerServices(); },
        });
    }
    ~QuarrylumeAppTest() override
    {
        // Done here and not left to the members' own destruction, because windows closed by it are
        // deleted later from the event loop, and the session and services they use still exist
        // during the wait below.
        app.reset();
        QTest::qWait(10); // deferred deletions of closed windows
    }

    // Activation is asynchronous, and a window shown just before may still
    // take it back on a loaded machine: ask until this one holds it.
    static void activate(QWidget *window)
    {
        // Polls for up to ten seconds, asking again in each round in which the window is not the
        // active one.
        const bool active = QTest::qWaitFor(
            [window] {
                QCoreApplication::processEvents();
                if (QApplication::activeWindow() == window)
                    return true;
                window->activateWindow();
                return false;
            },
            10000);
        EXPECT_TRUE(active);
    }

    // The newest window is the last in the list. It is activated because the menu commands act on
    // the focused window.
    QMainWindow *openLibrary()
    {
        app->openLibrary();
        QMainWindow *window = app->libraryWindows().back();
        activate(window);
        return window;
    }

    // For library windows only: the content view is used without a null check.
    LibraryViewModel &vmOf(QWidget *window) { return QuarrylumeApp::contentViewOf(window)->viewModel(); }

    // An empty string means a missing file as well as an empty one.
    QString sessionFile() const
    {
        QFile file(sessionPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Refers to the session through its pointer, so the session has to be made before the
    // application can ask for these.
    ReaderServices readerServices() { return ReaderServices{library, searchService, *session, readerPool}; }

    // Members are destroyed in reverse order, so the pool outlives the application and the
    // session; its destructor waits for tasks still running.
    QThreadPool readerPool;
    QString sessionPath = folder.scratch() + QStringLiteral("/session.json");
    std::unique_ptr<SessionManager> session;
    std::unique_ptr<QuarrylumeApp> app;
};

// Each call makes a request with a new id, so two calls with the same name stand for two different
// readers.
PDFOpenRequest requestFor(const QString &name)
{
    return PDFOpenRequest::make(QUrl::fromLocalFile(QStringLiteral("/papers/") + name));
}

} // namespace

// Walks the focus through no window, a library, a reader, a dialog and a second library, and
// compares the commands' state at each stop.
TEST_F(QuarrylumeAppTest, MenuCommandsFollowTheFocusedWindow)
{
    LibraryCommands &commands = app->commands();
    struct Expected {
        bool find, import, retag;
    };
    const auto expectEnabled = [&](const Expected &expected, const char *situation) {
        // Asked for directly, so that the commands reflect the state at this moment without
        // waiting for a focus event.
        app->updateFocus();
        // The Library command stays enabled in each of these situations, even with no window open,
        // since it is the way to open one.
        EXPECT_TRUE(commands.library()->isEnabled()) << situation;
        EXPECT_EQ(commands.findInLibrary()->isEnabled(), expected.find) << situation;
        EXPECT_EQ(commands.importPDFs()->isEnabled(), expected.import) << situation;
        EXPECT_EQ(commands.retagLibrary()->isEnabled(), expected.retag) << situation;
    };
    expectEnabled({false, false, false}, "no window");

    QMainWindow *first = openLibrary();
    expectEnabled({true, true, true}, "library");
    // Importing blocks only the import command and re-tagging only the re-tag command. Each flag
    // is set and cleared in turn, so the two are seen apart and together; Find stays enabled
    // throughout.
    vmOf(first).setIsImporting(true);
    expectEnabled({true, false, true}, "library importing");
    vmOf(first).setIsRetagging(true);
    expectEnabled({true, false, false}, "library importing and re-tagging");
    vmOf(first).setIsImporting(false);
    expectEnabled({true, true, false}, "library re-tagging");
    vmOf(first).setIsRetagging(false);

    app->openReader(requestFor(QStringLiteral("a.pdf")));
    activate(app->readerWindows().back());
    expectEnabled({false, false, false}, "reader");

    // Lives on the stack although it has a parent: it is destroyed at the end of the test body,
    // before the fixture destroys the parent window, which would otherwise delete it too.
    QDialog dialog(first); // a dialog counts as its window
    dialog.show();
    activate(&dialog);
    expectEnabled({true, true, true}, "dialog of the library");
    dialog.close();

    // This window is importing and the first is not, so the state shows which library's view model
    // the commands follow.
    QMainWindow *second = openLibrary();
    vmOf(second).setIsImporting(true);
    expectEnabled({true, false, true}, "second library importing");
    commands.findInLibrary()->trigger();
    // The counters tell who received the command: 1 and 0 now, then 1 and 1 after the first window
    // is focused and Find is triggered again.
    EXPECT_EQ(vmOf(second).searchFocusRequest(), 1);
    EXPECT_EQ(vmOf(first).searchFocusRequest(), 0);

    activate(first);
    expectEnabled({true, true, true}, "first library again");
    commands.findInLibrary()->trigger();
    EXPECT_EQ(vmOf(first).searchFocusRequest(), 1);
    EXPECT_EQ(vmOf(second).searchFocusRequest(), 1);

    second->close();
    // A closed window leaves the list only after the event loop has run, hence the polling.
    QTRY_COMPARE(app->libraryWindows().size(), 1);
}

TEST_F(QuarrylumeAppTest, WindowsOpenAtTheirSizesAndARequestShownAlreadyIsBroughtForward)
{
    QMainWindow *library = openLibrary();
    EXPECT_EQ(library->size(), QuarrylumeApp::LIBRARY_SIZE);
    // Unlike reopening by a launch, the menu command opens another window even when a library is
    // already there.
    app->commands().library()->trigger();
    EXPECT_EQ(app->libraryWindows().size(), 2);

    const PDFOpenRequest request = requestFor(QStringLiteral("a.pdf"));
    app->openReader(request);
    // The same request, so the same id: the open reader is brought forward and the count stays at
    // 1.
    app->openReader(request);
    ASSERT_EQ(app->readerWindows().size(), 1);
    EXPECT_EQ(app->readerWindows().front()->size(), QuarrylumeApp::READER_SIZE);
    app->openReader(requestFor(QStringLiteral("a.pdf"))); // another id: another window
    EXPECT_EQ(app->readerWindows().size(), 2);
}

TEST_F(QuarrylumeAppTest, OnlyTheFirstLibraryWindowReopensTheSession)
{
    const QList<PDFOpenRequest> stored{requestFor(QStringLiteral("a.pdf")), requestFor(QStringLiteral("b.pdf"))};
    // Registered before the library opens, because its window reads the stored session to decide
    // which readers to bring back.
    for (const PDFOpenRequest &request : stored)
        session->registerRequest(request);

    openLibrary();
    // The readers come back a short delay after the window has opened, and in the stored order.
    QTRY_COMPARE_WITH_TIMEOUT(app->readerWindows().size(), 2, 3000);
    EXPECT_EQ(app->requestOf(app->readerWindows()[0]), stored[0]);
    EXPECT_EQ(app->requestOf(app->readerWindows()[1]), stored[1]);

    openLibrary();
    // Nothing happening can be seen only by waiting past the moment when it would have happened:
    // the restore delay plus a margin of 300 ms.
    QTest::qWait(int(ContentView::SESSION_RESTORE_DELAY.count()) + 300);
    EXPECT_EQ(app->readerWindows().size(), 2);
}

TEST_F(QuarrylumeAppTest, QuitWritesTheSessionEvenWithoutReaders)
{
    ASSERT_FALSE(QFile::exists(sessionPath));
    app->applicationWillTerminate();
    // An empty session is written as an empty list, not left out, so the next start does not
    // reopen readers from an older file. The simplified text ignores line breaks.
    EXPECT_EQ(sessionFile().simplified(), QStringLiteral("[]"));
}

TEST_F(QuarrylumeAppTest, QuitKeepsTheReadersOpenAtQuitInTheSession)
{
    // The quit itself stops here, after the application has seen it, so that
    // this test process goes on.
    struct QuitStopper : QObject {
        // Returning true consumes the Quit event, so it does not reach QApplication itself.
        bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Quit; }
    } stopper;
    // Qt calls the filter installed last first. The application is therefore made again after the
    // stopper is installed: its own filter sees the event before the stopper swallows it.
    app.reset();
    qApp->installEventFilter(&stopper);
    app = std::make_unique<QuarrylumeApp>(QuarrylumeApp::Setup{
        .services = [this] { return services(); },
        .storedSessions = {},
        .saveSession = [this] { session->save(); },
        .readerServices = [this] { return readerServices(); },
    });
    const PDFOpenRequest request = requestFor(QStringLiteral("kept.pdf"));
    app->openReader(request);
    QTRY_COMPARE(session->activeSessions().size(), 1); // the reader joins the session when shown

    // Qt closes every window when it quits; the session is written before that.
    QEvent quit(QEvent::Quit);
    // sendEvent delivers at once, so the session is already written when it returns and the window
    // can be closed next.
    QCoreApplication::sendEvent(qApp, &quit);
    qApp->removeEventFilter(&stopper);
    app->readerWindows().front()->close();
    QTRY_VERIFY(app->readerWindows().isEmpty());
    EXPECT_TRUE(session->activeSessions().isEmpty()); // it left the session as it closed
    // By now the session in memory is empty. This last step of a quit must not replace the file
    // written at the Quit event with an empty list.
    app->applicationWillTerminate();
    EXPECT_TRUE(sessionFile().contains(request.id.toString(QUuid::WithoutBraces), Qt::CaseInsensitive));
}

TEST_F(QuarrylumeAppTest, AboutShowsTheNameVersionBuildAndCredits)
{
    app->showAboutPanel();
    AboutDialog *about = app->aboutDialog();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->nameLabel()->text(), QStringLiteral("Quarrylume"));
    EXPECT_TRUE(about->versionLabel()->text().contains(QStringLiteral(QUARRYLUME_VERSION)));
    EXPECT_TRUE(about->versionLabel()->text().contains(QStringLiteral("(" QUARRYLUME_BUILD ")")));
    EXPECT_EQ(about->creditsLabel()->text(), QStringLiteral("A fast, native PDF library and reader for researchers."));
    EXPECT_EQ(about->creditsLabel()->font().pointSize(), 12);
    EXPECT_EQ(about->iconLabel()->size(), QSize(256, 256));
    app->showAboutPanel();
    // The same dialog object is shown again, not a second one.
    EXPECT_EQ(app->aboutDialog(), about); // one window, brought forward
    about->close();

    struct Case {
        const char *version, *build, *shownVersion, *shownBuild;
    };
    // A null and an empty build value both fall back to "1.0" and "1"; given values are shown as
    // they are.
    for (const Case &c : {Case{nullptr, nullptr, "1.0", "1"}, Case{"", "", "1.0", "1"}, Case{"2.3", "45", "2.3", "45"}}) {
        const AboutInfo info = AboutInfo::fromBuild(c.version, c.build);
        EXPECT_EQ(info.version, QString::fromLatin1(c.shownVersion));
        EXPECT_EQ(info.build, QString::fromLatin1(c.shownBuild));
        EXPECT_EQ(info.name, QStringLiteral("Quarrylume"));
    }
}

TEST_F(QuarrylumeAppTest, CheckForUpdatesIsEnabledExactlyWhileTheUpdaterAllowsIt)
{
    // The check's connection is held open until the test drops it; then the
    // TLS handshake fails and the check ends.
    LoopbackHttpServer server;
    server.holdConnections();
    // Points the feed at the loopback server, so the check stays on this machine and the test
    // decides when it ends.
    applicationSettings()->setValue(QLatin1String(Updater::FEED_URL_KEY),
                                    QStringLiteral("https://127.0.0.1:%1/feed").arg(server.port()));
    app->applicationDidFinishLaunching();
    QAction *check = app->checkForUpdatesAction();
    EXPECT_TRUE(check->isEnabled());

    check->trigger();
    // A held connection shows that the check is under way; until it is dropped, the action and the
    // updater must both refuse another one.
    QTRY_COMPARE_WITH_TIMEOUT(server.heldConnections(), 1, 10000);
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(Updater::shared().canCheckForUpdates());
    server.dropHeld();
    QTRY_VERIFY_WITH_TIMEOUT(check->isEnabled(), 10000);
    EXPECT_TRUE(Updater::shared().canCheckForUpdates());
    // The failed check may leave a message box open, which could take the focus from the windows
    // of later tests.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget))
            box->close();
    // The settings outlive this fixture, so the feed address is taken out again for the tests that
    // follow.
    applicationSettings()->remove(QLatin1String(Updater::FEED_URL_KEY));
}

TEST_F(QuarrylumeAppTest, DesktopSearchResultOpensALibraryWindowAndTheReader)
{
    // The id is the number 7 in hexadecimal, padded with zeros to 32 digits: 31 zeros and a 7.
    store({.id = QStringLiteral("%1").arg(7, 32, 16, QLatin1Char('0')), .title = QStringLiteral("Seven"),
           .filepath = QStringLiteral("/papers/seven.pdf")});
    app->continueSearchResult(QStringLiteral("%1").arg(7, 32, 16, QLatin1Char('0')));
    EXPECT_EQ(app->libraryWindows().size(), 1);
    // The reader opens a little later than the library window, so its count is polled while the
    // window's is read at once.
    QTRY_COMPARE(app->readerWindows().size(), 1);
    EXPECT_EQ(app->requestOf(app->readerWindows().front())->url,
              QUrl::fromLocalFile(QStringLiteral("/papers/seven.pdf")));

    app->launchSearch(QStringLiteral("seven"));
    // The search goes into the library window that is already open; a second one is not made.
    EXPECT_EQ(app->libraryWindows().size(), 1);
    EXPECT_EQ(vmOf(app->libraryWindows().front()).queryText(), QStringLiteral("seven"));
}

#if defined(__SANITIZE_THREAD__)
// QProcess starts children with vfork semantics, which ThreadSanitizer cannot
// follow: it then takes this process for a forked child and stops the next
// thread it starts (a library window's pools, opened by a launch). The
// environment's TSAN_OPTIONS still wins.
extern "C" const char *__tsan_default_options()
{
    return "die_after_fork=0";
}
#endif

TEST_F(QuarrylumeAppTest, ALaunchWhileRunningBringsTheLibraryForwardAndEnds)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.failure().toStdString();
    BusClient primary(bus);
    // This process takes the name first, so the program launched below finds it owned and asks for
    // a reopen instead of running on.
    SingleInstance instance(primary.connection, QLatin1String(APPLICATION_ID));
    ASSERT_EQ(instance.role(), SingleInstance::Role::Primary);
    instance.setReopen([this] { app->reopen(); });

    // No library window shown: the launch opens one. Then it is minimized: the
    // next launch brings that same window back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Launch second(bus.address(), folder.scratch() + QStringLiteral("/second"));
        // The launch needs an answer from this process, so the wait has to run the event loop; a
        // blocking wait would leave both sides waiting.
        ASSERT_TRUE(second.ended());
        EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process.exitCode(), 0) << second.output().toStdString();
        // One window in both rounds: the first launch opened it and the second reused it.
        ASSERT_EQ(app->libraryWindows().size(), 1);
        QMainWindow *library = app->libraryWindows().front();
        EXPECT_FALSE(library->windowState() & Qt::WindowMinimized);
        EXPECT_TRUE(QTest::qWaitFor([library] { return QApplication::activeWindow() == library; }, 10000));
        // Sets up the next round, in which the launch has to restore the window and not just raise
        // it.
        library->showMinimized();
        ASSERT_TRUE(library->windowState() & Qt::WindowMinimized);
    }
    // The launch never touched a library of its own.
    EXPECT_FALSE(QFileInfo::exists(folder.scratch() + QStringLiteral("/second/XDG_DATA_HOME/Quarrylume")));
}

TEST_F(QuarrylumeAppTest, TwoLaunchesOnOneBusLeaveOneRunning)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.failure().toStdString();
    BusClient observer(bus);
    const QString home = folder.scratch() + QStringLiteral("/home"); // one data folder for both

    Launch first(bus.address(), home);
    // Waits for the first launch to own the name; started together, the two would race for it and
    // either could be the one that ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.owns(QLatin1String(APPLICATION_ID)); },
                                Launch::LAUNCH_BOUND_MS))
        << first.output().toStdString();
    Launch second(bus.address(), home);
    ASSERT_TRUE(second.ended());
    EXPECT_EQ(second.process.exitCode(), 0) << second.output().toStdString();
    // The second launch ended by itself with status 0 and did not push out the first.
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_TRUE(observer.owns(QLatin1String(APPLICATION_ID)));
}

TEST(SingleInstanceTest, WithoutASessionBusItRunsAlone)
{
    // A QDBusConnection made from an unknown name is simply not connected, as on a system without
    // a session bus. The program then has to run without a name and not refuse to start.
    const SingleInstance instance(QDBusConnection(QStringLiteral("no such connection")),
                                  QLatin1String(APPLICATION_ID));
    EXPECT_EQ(instance.role(), SingleInstance::Role::Alone);
}
