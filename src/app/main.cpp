// Starts Quarrylume: one library window, the update checker, the desktop
// search provider, and the reading session written when the application quits;
// or, when Quarrylume already runs in this session, shows that one and ends.
// Started by the session bus (--search-provider), it only answers the desktop
// search until a window is asked for, and ends when idle.
#include "app/AppIcon.h"
#include "app/ApplicationId.h"
#include "app/DesktopSearchProvider.h"
#include "app/IdleExit.h"
#include "app/QuarrylumeApp.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "app/TestHooks.h"
#include "library/WorkerPools.h"
#include "model/ApplicationSettings.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/DesktopSearchIndex.h"
#include "model/Console.h"
#include "model/DataFolder.h"
#include "reader/SessionManager.h"
#include "store/DatabaseManager.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QIcon>
#include <QMessageBox>

#include <memory>

using namespace quarrylume;

namespace {

// Without a display Qt would abort with a terse message of its own.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Whether this start only serves the desktop search.
bool parseCommandLine(const QApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A fast, native PDF library and reader for researchers."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption searchProvider(
        QStringLiteral("search-provider"),
        QStringLiteral("Answer the desktop search only (how the session bus starts Quarrylume); "
                       "a window opens when one is asked for."));
    parser.addOption(searchProvider);
    parser.process(app);
    return parser.isSet(searchProvider);
}

// The library is opened here, on the GUI thread, as its first use; the
// manager has printed why when it cannot be.
bool libraryOpens()
{
    return DatabaseManager::shared().isOpen();
}

int showLibraryFailure(QApplication &app)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quarrylume"),
                    QApplication::translate("main", "The library database could not be opened."), QMessageBox::Ok);
    box.setInformativeText(DatabaseManager::shared().dbPath());
    box.setTextFormat(Qt::PlainText);
    QObject::connect(&box, &QMessageBox::finished, &app, [] { QCoreApplication::exit(1); });
    box.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (!hasDisplay()) {
        printLine(QStringLiteral("Quarrylume needs a graphical session: neither DISPLAY nor WAYLAND_DISPLAY is set."));
        return 1;
    }
    QApplication app(argc, argv);
    identifyApplication();
    QApplication::setApplicationVersion(QStringLiteral(QUARRYLUME_VERSION));
    QApplication::setDesktopFileName(QLatin1String(APPLICATION_ID));
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    QApplication::setWindowIcon(applicationIcon());
    const bool searchProviderOnly = parseCommandLine(app);

    // A launch while Quarrylume runs in this session shows the running one,
    // before this process touches the library.
    SingleInstance instance(QDBusConnection::sessionBus(), QLatin1String(DesktopSearchProvider::SERVICE_NAME),
                            searchProviderOnly ? SingleInstance::Intent::Serve : SingleInstance::Intent::Show);
    switch (instance.role()) {
    case SingleInstance::Role::HandedOver:
    case SingleInstance::Role::OtherServes:
        return 0;
    case SingleInstance::Role::Unanswered:
        printLine(QStringLiteral("Quarrylume is already running but did not answer: ") + instance.failure());
        return 1;
    case SingleInstance::Role::Primary:
    case SingleInstance::Role::Alone:
        break;
    }

    if (!libraryOpens())
        return searchProviderOnly ? 1 : showLibraryFailure(app); // no window that nobody asked for

    auto quarrylume = std::make_unique<QuarrylumeApp>(QuarrylumeApp::Setup{
        .services = &LibraryServices::shared,
        .storedSessions = [] { return SessionManager::shared().activeSessions(); },
        .saveSession = [] { SessionManager::shared().save(); },
    });
    const TerminationSignals quitOnSignals;
    quarrylume->applicationDidFinishLaunching();
    instance.setReopen([&quarrylume] { quarrylume->reopen(); });
    QObject::connect(quarrylume.get(), &QuarrylumeApp::quitStarted, &instance, &SingleInstance::beginQuit);
    IdleExit *idle = searchProviderOnly ? new IdleExit(IdleExit::configuredIdle(), &IdleExit::anyWindowShown,
                                                       quarrylume.get())
                                        : nullptr;
    DesktopSearchProvider::publish(
        QDBusConnection::sessionBus(),
        DesktopSearchQuery(applicationDataFolder() + QLatin1Char('/') + QLatin1String(DesktopSearchIndex::FILE_NAME),
                           CoreSpotlightIndexer::domainIdentifier()),
        {.activateResult = [&quarrylume](const QString &paperId) { quarrylume->continueSearchResult(paperId); },
         .launchSearch = [&quarrylume](const QString &text) { quarrylume->launchSearch(text); },
         .called = [idle] {
             if (idle)
                 idle->restart();
         }},
        QString(), quarrylume.get()); // the name is the single instance's
    testhooks::logWindows(*quarrylume);
    if (!searchProviderOnly)
        quarrylume->openLibrary();
    const int status = QApplication::exec();

    // The quit. Until the library's work has drained this process keeps the
    // name, so that no second Quarrylume opens the library meanwhile, and tells
    // each launch that it quits; the launch runs once the name is free.
    instance.beginQuit();
    instance.setReopen({});
    quarrylume.reset();
    testhooks::holdQuit();
    WorkerPools::shared().stopAndDrain();
    instance.release();
    return status;
}
