// Starts Quarrylume: one library window, the update checker, the desktop
// search provider, and the reading session written when the application quits;
// or, when Quarrylume already runs in this session, shows that one and ends.
#include "app/AppIcon.h"
#include "app/ApplicationId.h"
#include "app/DesktopSearchProvider.h"
#include "app/QuarrylumeApp.h"
#include "app/SingleInstance.h"
#include "model/ApplicationSettings.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/DesktopSearchIndex.h"
#include "model/Console.h"
#include "model/DataFolder.h"
#include "reader/SessionManager.h"
#include "store/DatabaseManager.h"

#include <QApplication>
#include <QDBusConnection>
#include <QIcon>
#include <QMessageBox>

using namespace quarrylume;

namespace {

// Without a display Qt would abort with a terse message of its own.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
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

    // A launch while Quarrylume runs in this session shows the running one,
    // before this process touches the library.
    SingleInstance instance(QDBusConnection::sessionBus(), QLatin1String(DesktopSearchProvider::SERVICE_NAME));
    if (instance.role() == SingleInstance::Role::HandedOver)
        return 0;
    if (instance.role() == SingleInstance::Role::Unanswered) {
        printLine(QStringLiteral("Quarrylume is already running but did not answer: ") + instance.failure());
        return 1;
    }

    // The library is opened here, on the GUI thread, as its first use; the
    // manager has printed why when it cannot be.
    if (!DatabaseManager::shared().isOpen()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Quarrylume"),
                        QApplication::translate("main", "The library database could not be opened."), QMessageBox::Ok);
        box.setInformativeText(DatabaseManager::shared().dbPath());
        box.setTextFormat(Qt::PlainText);
        QObject::connect(&box, &QMessageBox::finished, &app, [] { QCoreApplication::exit(1); });
        box.show();
        return QApplication::exec();
    }

    QuarrylumeApp quarrylume(QuarrylumeApp::Setup{
        .services = &LibraryServices::shared,
        .storedSessions = [] { return SessionManager::shared().activeSessions(); },
        .saveSession = [] { SessionManager::shared().save(); },
    });
    quarrylume.applicationDidFinishLaunching();
    instance.setReopen([&quarrylume] { quarrylume.reopen(); });
    DesktopSearchProvider::publish(
        QDBusConnection::sessionBus(),
        DesktopSearchQuery(applicationDataFolder() + QLatin1Char('/') + QLatin1String(DesktopSearchIndex::FILE_NAME),
                           CoreSpotlightIndexer::domainIdentifier()),
        {.activateResult = [&quarrylume](const QString &paperId) { quarrylume.continueSearchResult(paperId); },
         .launchSearch = [&quarrylume](const QString &text) { quarrylume.launchSearch(text); }},
        QString(), &quarrylume); // the name is the single instance's
    quarrylume.openLibrary();
    return QApplication::exec();
}
