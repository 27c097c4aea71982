/*
 * Opens and tracks the application's library and reader windows and routes menu commands, focus
 * changes and desktop search requests to the right one. All windows go through registerWindow into
 * m_windows, where an entry without a request is a library and one with a request is a reader.
 * Focus changes lead to updateFocus, which points the shared commands at the focused library's
 * view model and remembers that library in m_lastLibrary. Search requests and reopen use that
 * memory through libraryToShow. At quit the session is saved once, before the windows close.
 */
#include "app/QuarrylumeApp.h"

#include "app/AboutDialog.h"
#include "app/AboutInfo.h"
#include "app/AppIcon.h"
#include "app/Updater.h"
#include "reader/PDFViewerWindow.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QWindow>

namespace quarrylume {

namespace {

// Works for new, hidden and minimized windows alike. Clearing just the minimized bit keeps a
// maximized window maximized.
void bringForward(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

QuarrylumeApp::QuarrylumeApp(Setup setup, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_commands(new LibraryCommands([this] { openLibrary(); }, this)),
      m_about(new QAction(tr("About Quarrylume"), this)), m_checkForUpdates(new QAction(tr("Check for Updates…"), this)),
      m_closeWindow(new QAction(tr("Close Window"), this)), m_quit(new QAction(tr("Quit"), this))
{
    m_about->setMenuRole(QAction::AboutRole);
    m_closeWindow->setShortcut(QKeySequence::Close);
    m_quit->setShortcut(QKeySequence::Quit);
    m_quit->setMenuRole(QAction::QuitRole);
    connect(m_about, &QAction::triggered, this, &QuarrylumeApp::showAboutPanel);
    connect(m_checkForUpdates, &QAction::triggered, this,
            [this] { Updater::shared().controller().checkForUpdates(focusedWindow()); });
    // Acts on whichever window is active, so it closes the About dialog as well as library and
    // reader windows.
    connect(m_closeWindow, &QAction::triggered, this, [] {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
    // Queued, so that quitting starts from the event loop after the menu action has finished, not
    // inside its handler.
    connect(m_quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    connect(qApp, &QApplication::focusChanged, this, &QuarrylumeApp::updateFocus);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &QuarrylumeApp::updateFocus);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QuarrylumeApp::applicationWillTerminate);
    // A filter on the application object sees the events of other objects too, which is why
    // eventFilter compares the watched object with qApp.
    qApp->installEventFilter(this);
}

QuarrylumeApp::~QuarrylumeApp()
{
    qApp->removeEventFilter(this);
    // Disconnected before the deletes below, as each destroyed signal would otherwise change
    // m_windows and emit windowsChanged from a half-destroyed object.
    for (const OpenWindow &open : std::as_const(m_windows))
        if (open.window)
            open.window->disconnect(this);
    for (QMainWindow *window : libraryWindows() + readerWindows())
        delete window;
}

// Launch and quit

void QuarrylumeApp::applicationDidFinishLaunching()
{
    Updater &updater = Updater::shared();
    const auto follow = [this, &updater] { m_checkForUpdates->setEnabled(updater.canCheckForUpdates()); };
    connect(&updater, &Updater::canCheckForUpdatesChanged, this, follow);
    // The signal reports later changes only, so the present state is applied once here.
    follow();
}

bool QuarrylumeApp::eventFilter(QObject *watched, QEvent *event)
{
    // Qt closes every window before it quits, and each reader window leaves the
    // session as it closes; the session is written first so that the readers
    // open at quit come back at the next launch.
    if (watched == qApp && event->type() == QEvent::Quit) {
        Q_EMIT quitStarted();
        if (m_setup.saveSession) {
            m_setup.saveSession();
            // Keeps applicationWillTerminate, which runs once the windows have closed, from
            // overwriting this session with one that lacks their readers.
            m_sessionSavedAtQuit = true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QuarrylumeApp::applicationWillTerminate()
{
    // Covers an end without a Quit event, such as a direct QCoreApplication::exit.
    if (m_sessionSavedAtQuit || !m_setup.saveSession)
        return;
    m_setup.saveSession();
    m_sessionSavedAtQuit = true;
}

// Windows

void QuarrylumeApp::openLibrary()
{
    auto *window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Quarrylume"));
    // Only the first library window reopens the session's readers; a later one
    // would open a second window for every reader already open.
    ContentView::StoredSessions sessions = m_sessionRestoreGiven ? ContentView::StoredSessions() : m_setup.storedSessions;
    m_sessionRestoreGiven = true;
    auto *content = new ContentView(m_setup.services(), *this, std::move(sessions), window);
    window->setCentralWidget(content);
    window->resize(LIBRARY_SIZE);
    installMenus(window);
    // No request marks the window as a library for isLibrary, libraryWindows and updateFocus.
    registerWindow(window, std::nullopt);
    m_lastLibrary = window;
    bringForward(window);
    updateFocus();
}

void QuarrylumeApp::openReader(const PDFOpenRequest &request)
{
    // One window per request: asking again for an equal request raises the reader already open
    // instead of making a second.
    for (const OpenWindow &open : std::as_const(m_windows)) {
        if (open.window && open.request == request) {
            bringForward(open.window);
            return;
        }
    }
    QMainWindow *window = makeReaderWindow(request);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(READER_SIZE);
    installMenus(window);
    registerWindow(window, request);
    bringForward(window);
}

QMainWindow *QuarrylumeApp::makeReaderWindow(const PDFOpenRequest &request)
{
    return new PDFViewerWindow(request, m_setup.readerServices());
}

void QuarrylumeApp::registerWindow(QMainWindow *window, std::optional<PDFOpenRequest> request)
{
    // The first two fields start as the same window, but identity is only ever compared as an
    // address, so it can still find the entry when the window itself is being destroyed.
    m_windows.append({window, window, std::move(request)});
    // Sent from ~QObject, when the window is no longer a QMainWindow.
    connect(window, &QObject::destroyed, this, [this](QObject *gone) {
        m_windows.removeIf([gone](const OpenWindow &open) { return open.identity == gone; });
        updateFocus();
        Q_EMIT windowsChanged();
    });
    Q_EMIT windowsChanged();
}

// The result points into m_windows, so it must not be kept across opening or closing a window.
const QuarrylumeApp::OpenWindow *QuarrylumeApp::registered(const QObject *window) const
{
    for (const OpenWindow &open : m_windows)
        if (open.identity == window)
            return &open;
    return nullptr;
}

bool QuarrylumeApp::isLibrary(const QObject *window) const
{
    const OpenWindow *open = registered(window);
    return open && !open->request;
}

QList<QMainWindow *> QuarrylumeApp::libraryWindows() const
{
    QList<QMainWindow *> windows;
    for (const OpenWindow &open : m_windows)
        if (!open.request && open.window)
            windows.append(open.window);
    return windows;
}

QList<QMainWindow *> QuarrylumeApp::readerWindows() const
{
    QList<QMainWindow *> windows;
    for (const OpenWindow &open : m_windows)
        if (open.request && open.window)
            windows.append(open.window);
    return windows;
}

std::optional<PDFOpenRequest> QuarrylumeApp::requestOf(QWidget *readerWindow) const
{
    const OpenWindow *open = registered(readerWindow);
    // Empty both for a library window and for a widget that is not registered.
    return open ? open->request : std::nullopt;
}

ContentView *QuarrylumeApp::contentViewOf(QWidget *libraryWindow)
{
    auto *window = qobject_cast<QMainWindow *>(libraryWindow);
    return window ? qobject_cast<ContentView *>(window->centralWidget()) : nullptr;
}

// The same action objects go into every window's menus, so enabling or disabling one shows in all
// of them.
void QuarrylumeApp::installMenus(QMainWindow *window)
{
    QMenuBar *bar = window->menuBar();
    QMenu *file = bar->addMenu(tr("&File"));
    file->addAction(m_commands->library());
    file->addSeparator();
    file->addAction(m_closeWindow);
    file->addAction(m_quit);
    QMenu *edit = bar->addMenu(tr("&Edit"));
    edit->addAction(m_commands->findInLibrary());
    edit->addAction(m_commands->importPDFs());
    edit->addSeparator();
    edit->addAction(m_commands->retagLibrary());
    QMenu *help = bar->addMenu(tr("&Help"));
    help->addAction(m_about);
    help->addAction(m_checkForUpdates);
}

// Focus

QMainWindow *QuarrylumeApp::focusedWindow() const
{
    QWidget *window = QApplication::activeWindow();
    // Climbs from an unregistered window, such as a dialog, to the window holding its parent until
    // a registered one is found. A dialog opened over a library thus counts as that library; a
    // window without a parent, such as the About dialog, gives null.
    while (window) {
        if (const OpenWindow *open = registered(window))
            return open->window;
        QWidget *parent = window->parentWidget();
        window = parent ? parent->window() : nullptr;
    }
    return nullptr;
}

void QuarrylumeApp::updateFocus()
{
    QMainWindow *window = focusedWindow();
    ContentView *content = window && isLibrary(window) ? contentViewOf(window) : nullptr;
    // Left alone when a reader or nothing has focus, so a later search result still goes to the
    // library used last.
    if (content)
        m_lastLibrary = window;
    m_commands->setFocusedViewModel(content ? &content->viewModel() : nullptr);
}

// About

void QuarrylumeApp::showAboutPanel()
{
    if (!m_aboutDialog) {
        m_aboutDialog = new AboutDialog(AboutInfo::current(), QApplication::windowIcon());
        m_aboutDialog->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringForward(m_aboutDialog);
}

void QuarrylumeApp::reopen()
{
    bringForward(libraryToShow());
}

// Desktop search

QMainWindow *QuarrylumeApp::libraryToShow()
{
    // Order of choice: the focused library, the one used last, the one opened most recently, then
    // a new one. openLibrary sets m_lastLibrary itself, so the last case also has a window to
    // return.
    QMainWindow *focused = focusedWindow();
    if (focused && isLibrary(focused))
        return focused;
    if (!m_lastLibrary) {
        const QList<QMainWindow *> libraries = libraryWindows();
        if (libraries.isEmpty())
            openLibrary();
        else
            m_lastLibrary = libraries.back();
    }
    return m_lastLibrary;
}

void QuarrylumeApp::continueSearchResult(const QString &paperId)
{
    QMainWindow *window = libraryToShow();
    bringForward(window);
    // Relies on libraryToShow returning a window made by openLibrary, whose central widget is a
    // ContentView; contentViewOf gives null for other windows.
    contentViewOf(window)->continueSpotlightActivity(
        {{QLatin1String(ContentView::SEARCHABLE_ITEM_IDENTIFIER), paperId}});
}

void QuarrylumeApp::launchSearch(const QString &text)
{
    QMainWindow *window = libraryToShow();
    bringForward(window);
    contentViewOf(window)->viewModel().setQueryText(text);
}

} // namespace quarrylume
