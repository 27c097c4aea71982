// The real program in the states of a desktop session: started by the bus for
// a search, launched while another one quits, ended by a signal.
#include "app/ApplicationId.h"
#include "app/DesktopSearchProvider.h"
#include "app/IdleExit.h"
#include "app/ProgramLaunch.h"
#include "app/SingleInstance.h"
#include "app/TestHooks.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/DesktopSearchIndex.h"
#include "reader/PDFOpenRequest.h"
#include "store/DatabaseManager.h"
#include "support/PdfFixture.h"
#include "support/TestScale.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

const QString NAME = QLatin1String(APPLICATION_ID);
// Used for both the database row and the mirrored item, which is how a search hit leads back to
// the stored paper.
const QString PAPER_ID = QStringLiteral("0123456789abcdef0123456789abcdef");

// Bounds a wait for another process; not a speed target.
constexpr int PROCESS_BOUND_MS = Launch::LAUNCH_BOUND_MS;

// Gives an empty string for a missing file as well as for an empty one; where the difference
// matters, the callers also check that the file exists.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Makes the folder first and replaces an existing file. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
        && file.write(bytes) == bytes.size();
}

// One home of a launched Quarrylume: its data folder with a library of one
// paper (a real PDF), mirrored for the desktop search.
class SessionHome {
public:
    // Makes the data folder and the PDF, but no library entry: a test that needs the paper in the
    // library or in the search calls storePaper or mirrorPaper before it starts the program.
    SessionHome()
    {
        QDir().mkpath(dataFolder());
        pdfPath = dir.filePath(QStringLiteral("quantum.pdf"));
        PdfFixture fixture;
        fixture.title = QStringLiteral("Quantum Fields");
        fixture.pages.append({QStringLiteral("Fields and their quanta.")});
        fixture.writeTo(pdfPath);
    }

    QString path() const { return dir.path(); }
    QString dataFolder() const { return Launch::dataFolderOf(dir.path()); }
    QString sessionFile() const { return dataFolder() + QStringLiteral("/session.json"); }
    // Programs that share a home get logs of different names, so that their windows can be told
    // apart.
    QString windowLog(const QString &name = QStringLiteral("windows")) const
    {
        return dir.filePath(name + QStringLiteral(".log"));
    }
    QUrl pdfUrl() const { return QUrl::fromLocalFile(pdfPath); }

    // The database is closed again on return, before the launched program opens it. A failed
    // ASSERT leaves just this method, not the calling test.
    void storePaper() const
    {
        DatabaseManager db(dataFolder());
        ASSERT_TRUE(db.isOpen());
        db.execute(QStringLiteral("INSERT INTO papers (id, title, authors, year, filepath, cover_path, date_indexed, "
                                  "page_count) VALUES (?, 'Quantum Fields', 'Ada Lovelace', NULL, ?, '', "
                                  "'2024-01-01T00:00:00Z', 1)"),
                   {PAPER_ID, pdfPath});
    }

    // Writes what the program's indexer would have written, under the indexer's own domain, so a
    // provider can find the paper without having indexed anything.
    void mirrorPaper() const
    {
        DesktopSearchIndex index(dataFolder());
        std::atomic<bool> written = false;
        index.indexItems({{.uniqueIdentifier = PAPER_ID, .domainIdentifier = CoreSpotlightIndexer::domainIdentifier(),
                           .contentType = QStringLiteral("application/pdf"), .title = QStringLiteral("Quantum Fields"),
                           .authorNames = {QStringLiteral("Ada Lovelace")}, .keywords = {},
                           .contentDescription = std::nullopt, .contentCreationDate = std::nullopt}},
                         [&](const std::optional<Error> &error) {
                             EXPECT_FALSE(error.has_value());
                             written = true;
                         });
        // The completion refers to the local `written`, so this waits for it, which also makes
        // sure that the item is stored before a program looks for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return written.load(); }, PROCESS_BOUND_MS));
    }

private:
    // The folder is deleted with this object. Tests declare the home before their launches, so the
    // programs are ended first and do not lose their files while running.
    QTemporaryDir dir;
    QString pdfPath;
};

// Waits until the window log at `path` holds exactly `lines` (in any order).
bool windowsShown(const QString &path, QStringList lines)
{
    // Both lists are sorted, so order does not matter but repeats do: two "library" lines do not
    // match one.
    lines.sort();
    return QTest::qWaitFor(
        [&] {
            QStringList shown = readAll(path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            shown.sort();
            // The log has to exist even when no lines are expected. Otherwise a program that has
            // not started yet would pass for one that has shown no window.
            return QFile::exists(path) && shown == lines;
        },
        PROCESS_BOUND_MS);
}

// The argument of UpdateActivationEnvironment (a{ss}).
QVariantList variables(const QList<std::pair<QString, QString>> &pairs)
{
    // Qt can send a map of strings over D-Bus only once its type is registered.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> map;
    // A repeated name keeps its last value, so variables added after those of environmentFor win.
    for (const auto &[name, value] : pairs)
        map.insert(name, value);
    return {QVariant::fromValue(map)};
}

// Addresses the program by its well-known name, so the bus starts it when nobody owns that name
// and a service file exists for it.
QDBusMessage providerCall(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(NAME, QLatin1String(DesktopSearchProvider::OBJECT_PATH),
                                                       QStringLiteral("org.gnome.Shell.SearchProvider2"), method);
    call.setArguments(arguments);
    return call;
}

// Sends the call and waits for its answer, with the event loop running.
QDBusMessage ask(QDBusConnection &connection, const QDBusMessage &call)
{
    QDBusPendingCall pending = connection.asyncCall(call, PROCESS_BOUND_MS);
    // One second more than the call's own limit, so an unanswered call comes back as an error
    // whose message can be shown.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, PROCESS_BOUND_MS + 1000));
    EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
    return pending.reply();
}

} // namespace

// What GNOME Shell does at the first search of a session: the call starts
// Quarrylume through the bus, with the service file's flag.
TEST(DesktopSessionTest, TheBusStartsAProviderThatAnswersWithoutAWindowAndOpensOneForAResult)
{
    QTemporaryDir services;
    // The bus finds the program to start through this file's Name and Exec lines, so the file is
    // written before the bus that reads the folder is started.
    ASSERT_TRUE(writeFile(services.filePath(QStringLiteral("org.quarrylume.Quarrylume.service")),
                          "[D-BUS Service]\nName=org.quarrylume.Quarrylume\n"
                          "Exec=" QUARRYLUME_APP " --search-provider\n"));
    // The home is made before the bus: ThreadSanitizer loses track of the
    // threads started after this process has started another one.
    SessionHome home;
    // The search is answered from the mirror, while opening the result needs the database row that
    // holds the file's path. Both are therefore written up front.
    home.storePaper();
    home.mirrorPaper();
    PrivateBus bus(services.path());
    ASSERT_FALSE(bus.address().isEmpty()) << bus.failure().toStdString();
    BusClient shell(bus);
    QDBusMessage environment = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    // A program started by the bus gets its environment from the bus, not from this process.
    // Without this it would use the user's real homes and a real display, and write no window log,
    // so the variables are set before the first call to the provider.
    environment.setArguments(variables(Launch::environmentFor(bus.address(), home.path())
                                       + QList<std::pair<QString, QString>>{
                                           {QLatin1String(testhooks::WINDOW_LOG_VARIABLE), home.windowLog()}}));
    ask(shell.connection, environment);

    // Nobody owns the name yet: this call makes the bus start the program, and the bus holds the
    // message until the name is taken.
    const QDBusMessage found = ask(shell.connection, providerCall(QStringLiteral("GetInitialResultSet"),
                                                                  {QStringList{QStringLiteral("quantum")}}));
    // The started process ends with the test, whatever happens below.
    const qint64 pid = shell.ownerPid(NAME);
    // servicePid gives 0 when the name has no owner. That must stop the test here, since kill with
    // pid 0 signals the whole process group, this test included.
    ASSERT_NE(pid, 0);
    // The program is not a child of this process and no Launch object ends it, so a failed ASSERT
    // further down would leave it running without this guard.
    auto stop = qScopeGuard([&] { ::kill(pid_t(pid), SIGKILL); });
    EXPECT_EQ(found.arguments().value(0).toStringList(), QStringList{PAPER_ID});

    // Needed before the reply can be read as a list of maps.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    const QDBusPendingReply<QList<QVariantMap>> metas = shell.connection.asyncCall(
        providerCall(QStringLiteral("GetResultMetas"), {QStringList{PAPER_ID}}), PROCESS_BOUND_MS);
    ASSERT_TRUE(QTest::qWaitFor([&] { return metas.isFinished(); }, PROCESS_BOUND_MS + 1000));
    ASSERT_FALSE(metas.isError()) << metas.error().message().toStdString();
    ASSERT_EQ(metas.value().size(), 1);
    EXPECT_EQ(metas.value().front().value(QStringLiteral("name")).toString(), QStringLiteral("Quantum Fields"));
    // The log exists but is empty: the searches so far were answered without a window.
    EXPECT_TRUE(windowsShown(home.windowLog(), {})) << readAll(home.windowLog()).toStdString();

    ask(shell.connection, providerCall(QStringLiteral("ActivateResult"),
                                       {PAPER_ID, QStringList{QStringLiteral("quantum")}, 0u}));
    // Activating the result opens two windows, the library and a reader on the stored paper's
    // file.
    EXPECT_TRUE(windowsShown(home.windowLog(), {QStringLiteral("library"),
                                                QStringLiteral("reader ") + home.pdfUrl().toString()}))
        << readAll(home.windowLog()).toStdString();

    ::kill(pid_t(pid), SIGTERM);
    // The exit status of a process that is not a child cannot be read, so the release of the bus
    // name stands for its end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.owns(NAME); }, PROCESS_BOUND_MS));
    // The process has given up its name and its pid may soon belong to another one, so the guard
    // must no longer send SIGKILL.
    stop.dismiss();
    // The reader was still open when SIGTERM came, so its file has to be in the session written by
    // the quit.
    EXPECT_TRUE(readAll(home.sessionFile()).contains(QStringLiteral("quantum.pdf")))
        << readAll(home.sessionFile()).toStdString();
}

TEST(DesktopSessionTest, AProviderEndsByItselfWhenIdleAndALaunchMakesItShowTheLibrary)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.failure().toStdString();
    BusClient observer(bus);
    SessionHome home;

    { // idle: it ends with status 0, never having shown a window
        // The idle time is shortened for this launch alone; the provider started below keeps its
        // default, so that it goes on serving while the other launches come and go.
        Launch provider(bus.address(), home.path(), {QStringLiteral("--search-provider")},
                        {{QLatin1String(IdleExit::IDLE_VARIABLE), QStringLiteral("200")},
                         {QLatin1String(testhooks::WINDOW_LOG_VARIABLE), home.windowLog()}});
        ASSERT_TRUE(provider.ended());
        EXPECT_EQ(provider.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(provider.process.exitCode(), 0) << provider.output().toStdString();
        EXPECT_EQ(readAll(home.windowLog()), QString());
        // readAll also gives an empty string for a missing file, so this shows that the log was
        // really made and stayed empty.
        EXPECT_TRUE(QFile::exists(home.windowLog()));
        EXPECT_FALSE(observer.owns(NAME));
    }

    // A launch by the user while a provider serves: the provider shows the library.
    Launch provider(bus.address(), home.path(), {QStringLiteral("--search-provider")},
                    {{QLatin1String(testhooks::WINDOW_LOG_VARIABLE), home.windowLog()}});
    // Waits until this very process holds the name. Were the user's launch started earlier, it
    // could take the name itself and become the running program.
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.ownerPid(NAME) == provider.process.processId(); },
                                PROCESS_BOUND_MS))
        << provider.output().toStdString();
    // Has no window log variable, so the "library" line expected next can come only from the
    // provider. The launch hands over its request and ends with status 0.
    Launch user(bus.address(), home.path());
    ASSERT_TRUE(user.ended());
    EXPECT_EQ(user.process.exitCode(), 0) << user.output().toStdString();
    EXPECT_TRUE(windowsShown(home.windowLog(), {QStringLiteral("library")})) << readAll(home.windowLog()).toStdString();
    // Showing the library does not end the provider, and the next launch again finds it serving.
    EXPECT_EQ(provider.process.state(), QProcess::Running);

    // A second provider start while one serves has nothing to do.
    Launch again(bus.address(), home.path(), {QStringLiteral("--search-provider")});
    ASSERT_TRUE(again.ended());
    EXPECT_EQ(again.process.exitCode(), 0) << again.output().toStdString();
    // The name is still with the first provider: the second one neither took it over nor disturbed
    // it.
    EXPECT_EQ(observer.ownerPid(NAME), provider.process.processId());
}

// The first Quarrylume is held inside its quit, after its windows have gone:
// the launch waits for it and then runs on its own.
TEST(DesktopSessionTest, ALaunchDuringAQuitWaitsForItAndThenShowsItsLibrary)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.failure().toStdString();
    BusClient observer(bus);
    SessionHome home;
    const QString hold = home.path() + QStringLiteral("/hold-quit");
    // The FIFO has to exist before the program starts, since its path is handed over in the
    // environment.
    ASSERT_EQ(::mkfifo(QFile::encodeName(hold).constData(), 0600), 0);

    Launch first(bus.address(), home.path(), {},
                 {{QLatin1String(testhooks::HOLD_QUIT_VARIABLE), hold},
                  {QLatin1String(testhooks::WINDOW_LOG_VARIABLE), home.windowLog(QStringLiteral("first"))}});
    // The signal below must meet a program that is fully up, with a window to close; otherwise the
    // quit under test would not be reached.
    ASSERT_TRUE(windowsShown(home.windowLog(QStringLiteral("first")), {QStringLiteral("library")}))
        << first.output().toStdString();
    ::kill(pid_t(first.process.processId()), SIGTERM);
    // Opening the FIFO for writing succeeds once the quit waits on it.
    int release = -1;
    // A non-blocking open for writing fails with ENXIO while nobody reads the FIFO, so it is tried
    // again until the quitting program has it open. A blocking open would hang this test if that
    // program ended early.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (release = ::open(QFile::encodeName(hold).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
        PROCESS_BOUND_MS))
        << first.output().toStdString();
    // Runs before the destructor of `first`, which waits for its program. Once the last write end
    // is closed a reader of the FIFO gets end of file, so a test that fails early does not have to
    // leave it waiting.
    const auto closeRelease = qScopeGuard([&] { ::close(release); });

    Launch second(bus.address(), home.path(), {},
                  {{QLatin1String(testhooks::WINDOW_LOG_VARIABLE), home.windowLog(QStringLiteral("second"))}});
    // Also stops when the second program ends, so a launch that gives up is reported at once and
    // not after the full bound.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return second.output().contains(QStringLiteral("Quarrylume is quitting; this launch waits for it to end."))
                || second.process.state() == QProcess::NotRunning;
        },
        PROCESS_BOUND_MS));
    // Tells the two outcomes of the wait apart: the launch must be waiting, not finished.
    ASSERT_EQ(second.process.state(), QProcess::Running) << second.output().toStdString();
    EXPECT_EQ(observer.ownerPid(NAME), first.process.processId()); // the name stays until the work is done

    // One byte ends the hold, and the first program can finish its quit.
    ASSERT_EQ(::write(release, "x", 1), 1);
    ASSERT_TRUE(first.ended());
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0) << first.output().toStdString();
    // The second launch had a log of its own from the start, so this line shows that it opened a
    // library itself and did not hand over to the first.
    EXPECT_TRUE(windowsShown(home.windowLog(QStringLiteral("second")), {QStringLiteral("library")}))
        << second.output().toStdString();
    // The name has passed from the first process to the second, which now runs as the normal
    // program.
    EXPECT_EQ(observer.ownerPid(NAME), second.process.processId());
    EXPECT_EQ(second.process.state(), QProcess::Running) << second.output().toStdString();
}

// A desktop session's end (SIGTERM, SIGHUP) and Ctrl-C quit the way the Quit
// command does: the readers open then are in the session, and the status is 0.
class SignalQuitTest : public ::testing::TestWithParam<int> {};

// Starts with a session of one reader, lets the program reopen it, removes the file and sends the
// signal. The same request must then be back in a newly written file.
TEST_P(SignalQuitTest, TheSessionIsWrittenAndTheStatusIsZero)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.failure().toStdString();
    SessionHome home;
    const PDFOpenRequest reader = PDFOpenRequest::make(home.pdfUrl(), 1);
    // Written before the launch, because the program reads its stored session once the library
    // window opens.
    ASSERT_TRUE(writeFile(home.sessionFile(), PDFOpenRequest::listToJson({reader})));

    Launch running(bus.address(), home.path(), {},
                   {{QLatin1String(testhooks::WINDOW_LOG_VARIABLE), home.windowLog()}});
    // The signal must not come before the reader is back, or the session saved by the quit would
    // lack it.
    ASSERT_TRUE(windowsShown(home.windowLog(), {QStringLiteral("library"),
                                                QStringLiteral("reader ") + home.pdfUrl().toString()}))
        << running.output().toStdString();
    // The reopened reader changed nothing, so only the quit writes the file again.
    ASSERT_TRUE(QFile::remove(home.sessionFile()));
    ::kill(pid_t(running.process.processId()), GetParam());
    ASSERT_TRUE(running.ended());
    // A process killed by the signal's default action would report CrashExit, so this shows that
    // the program handled the signal.
    EXPECT_EQ(running.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.process.exitCode(), 0) << running.output().toStdString();
    const QList<PDFOpenRequest> saved = PDFOpenRequest::listFromJson(readAll(home.sessionFile()).toUtf8());
    // Compares whole requests, not just the file's URL, so the reader comes back as it was stored.
    EXPECT_EQ(saved, QList<PDFOpenRequest>{reader}) << readAll(home.sessionFile()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalQuitTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Gives the cases readable names that end in "/SIGTERM" and so on.
                             // Any other value is labelled SIGHUP, so a signal added to the list
                             // needs a branch of its own: test names must be unique.
                             return std::string(info.param == SIGTERM ? "SIGTERM"
                                                : info.param == SIGINT ? "SIGINT"
                                                                       : "SIGHUP");
                         });
