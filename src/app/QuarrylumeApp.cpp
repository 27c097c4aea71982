#include "app/QuarrylumeApp.h"

#include "app/AboutDialog.h"
#include "app/AboutInfo.h"
#include "app/AppIcon.h"
#include "app/Updater.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QWindow>

namespace quarrylume {

namespace {

template <typename T>
QList<QMainWindow *> liveWindows(const QList<T> &entries, QMainWindow *(*windowOf)(const T &))
{
    QList<QMainWindow *> windows;
    for (const T &entry : entries)
        if (QMainWindow *window = windowOf(entry))
            windows.append(window);
    return windows;
}

void bringForward(QWidget *window)
{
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
    connect(m_closeWindow, &QAction::triggered, this, [] {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
    connect(m_quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    connect(qApp, &QApplication::focusChanged, this, &QuarrylumeApp::updateFocus);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &QuarrylumeApp::updateFocus);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QuarrylumeApp::applicationWillTerminate);
    qApp->installEventFilter(this);
}

QuarrylumeApp::~QuarrylumeApp()
{
    qApp->removeEventFilter(this);
    for (QMainWindow *window : libraryWindows() + readerWindows())
        delete window;
}

// Launch and quit

void QuarrylumeApp::applicationDidFinishLaunching()
{
    Updater &updater = Updater::shared();
    const auto follow = [this, &updater] { m_checkForUpdates->setEnabled(updater.canCheckForUpdates()); };
    connect(&updater, &Updater::canCheckForUpdatesChanged, this, follow);
    follow();
}

bool QuarrylumeApp::eventFilter(QObject *watched, QEvent *event)
{
    // Qt closes every window before it quits, and each reader window leaves the
    // session as it closes; the session is written first so that the readers
    // open at quit come back at the next launch.
    if (watched == qApp && event->type() == QEvent::Quit && m_setup.saveSession) {
        m_setup.saveSession();
        m_sessionSavedAtQuit = true;
    }
    return QObject::eventFilter(watched, event);
}

void QuarrylumeApp::applicationWillTerminate()
{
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
    m_libraries.append(window);
    connect(window, &QObject::destroyed, this, [this] {
        m_libraries.removeAll(nullptr);
        updateFocus();
    });
    m_lastLibrary = window;
    bringForward(window);
    updateFocus();
}

void QuarrylumeApp::openReader(const PDFOpenRequest &request)
{
    for (const Reader &reader : std::as_const(m_readers)) {
        if (reader.window && reader.request == request) {
            bringForward(reader.window);
            return;
        }
    }
    QMainWindow *window = makeReaderWindow(request);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(READER_SIZE);
    installMenus(window);
    m_readers.append({window, request});
    connect(window, &QObject::destroyed, this, [this] {
        m_readers.removeIf([](const Reader &reader) { return !reader.window; });
        updateFocus();
    });
    bringForward(window);
}

QMainWindow *QuarrylumeApp::makeReaderWindow(const PDFOpenRequest &request)
{
    auto *window = new QMainWindow;
    window->setWindowTitle(QFileInfo(request.url.toLocalFile()).fileName());
    auto *placeholder = new QLabel(window);
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setText(request.url.toLocalFile());
    window->setCentralWidget(placeholder);
    return window;
}

QList<QMainWindow *> QuarrylumeApp::libraryWindows() const
{
    return liveWindows<QPointer<QMainWindow>>(m_libraries,
                                               [](const QPointer<QMainWindow> &window) { return window.data(); });
}

QList<QMainWindow *> QuarrylumeApp::readerWindows() const
{
    return liveWindows<Reader>(m_readers, [](const Reader &reader) { return reader.window.data(); });
}

std::optional<PDFOpenRequest> QuarrylumeApp::requestOf(QWidget *readerWindow) const
{
    for (const Reader &reader : m_readers)
        if (reader.window && reader.window == readerWindow)
            return reader.request;
    return std::nullopt;
}

ContentView *QuarrylumeApp::contentViewOf(QWidget *libraryWindow)
{
    auto *window = qobject_cast<QMainWindow *>(libraryWindow);
    return window ? qobject_cast<ContentView *>(window->centralWidget()) : nullptr;
}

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
    while (window) {
        auto *main = qobject_cast<QMainWindow *>(window);
        if (main && (m_libraries.contains(main) || requestOf(main)))
            return main;
        QWidget *parent = window->parentWidget();
        window = parent ? parent->window() : nullptr;
    }
    return nullptr;
}

void QuarrylumeApp::updateFocus()
{
    QMainWindow *window = focusedWindow();
    ContentView *content = window && m_libraries.contains(window) ? contentViewOf(window) : nullptr;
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

// Desktop search

QMainWindow *QuarrylumeApp::libraryForDesktopSearch()
{
    QMainWindow *focused = focusedWindow();
    if (focused && m_libraries.contains(focused))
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
    QMainWindow *window = libraryForDesktopSearch();
    bringForward(window);
    contentViewOf(window)->continueSpotlightActivity(
        {{QLatin1String(ContentView::SEARCHABLE_ITEM_IDENTIFIER), paperId}});
}

void QuarrylumeApp::launchSearch(const QString &text)
{
    QMainWindow *window = libraryForDesktopSearch();
    bringForward(window);
    contentViewOf(window)->viewModel().setQueryText(text);
}

} // namespace quarrylume
