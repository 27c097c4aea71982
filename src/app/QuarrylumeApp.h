#pragma once

#include "app/AboutDialog.h"
#include "app/LibraryCommands.h"
#include "library/LibraryServices.h"
#include "reader/PDFOpenRequest.h"
#include "reader/ReaderServices.h"
#include "ui/ContentView.h"
#include "ui/WindowOpener.h"

#include <QAction>
#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <functional>

namespace quarrylume {


// The application: opens library and reader windows and keeps a registry of
// them, owns the menu commands (enabled by the focused window), shows the
// About window and saves the reading session when the application quits.
class QuarrylumeApp final : public QObject, public WindowOpener {
    Q_OBJECT
public:
    static constexpr QSize LIBRARY_SIZE{1200, 800};
    static constexpr QSize READER_SIZE{800, 1000};

    struct Setup {
        // The services each library window's view model works through.
        std::function<LibraryServices()> services = &LibraryServices::shared;
        // The stored reader requests, read by the first library window.
        ContentView::StoredSessions storedSessions;
        // Writes the reading session now.
        std::function<void()> saveSession;
        // What each reader window works through.
        std::function<ReaderServices()> readerServices = &ReaderServices::shared;
    };

    explicit QuarrylumeApp(Setup setup, QObject *parent = nullptr);
    ~QuarrylumeApp() override;

    // WindowOpener. A request already shown by an open reader brings that
    // window forward instead of opening a second one.
    void openLibrary() override;
    void openReader(const PDFOpenRequest &request) override;

    QList<QMainWindow *> libraryWindows() const;
    QList<QMainWindow *> readerWindows() const;
    // The request shown by a reader window of this application.
    std::optional<PDFOpenRequest> requestOf(QWidget *readerWindow) const;
    static ContentView *contentViewOf(QWidget *libraryWindow);

    LibraryCommands &commands() { return *m_commands; }
    QAction *aboutAction() const { return m_about; }
    QAction *checkForUpdatesAction() const { return m_checkForUpdates; }
    QAction *quitAction() const { return m_quit; }

    // At launch: starts the update checker.
    void applicationDidFinishLaunching();
    // When the application quits: the reading session is written, unless it
    // already was when the quit began (before the reader windows closed).
    void applicationWillTerminate();
    void showAboutPanel();
    AboutDialog *aboutDialog() const { return m_aboutDialog; }

    // The window the commands act on: the active window, or for a dialog the
    // window it belongs to; none when no window of ours has focus.
    QMainWindow *focusedWindow() const;
    // Re-reads the focus (it is also followed as it changes).
    void updateFocus();

    // Launched again: the library window forward, or a new one when none is open.
    void reopen();

    // A desktop-search result was chosen: a library window (the focused one,
    // the last one used, or a new one) opens the paper.
    void continueSearchResult(const QString &paperId);
    // The desktop search asked for more results: a library window searches the text.
    void launchSearch(const QString &text);

Q_SIGNALS:
    // A window of this application was opened or has gone.
    void windowsChanged();
    // The application began to quit (before its windows close).
    void quitStarted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void installMenus(QMainWindow *window);
    QMainWindow *makeReaderWindow(const PDFOpenRequest &request);
    // The focused library window, the last one used, or a new one.
    QMainWindow *libraryToShow();

    Setup m_setup;
    LibraryCommands *m_commands;
    QAction *m_about;
    QAction *m_checkForUpdates;
    QAction *m_closeWindow;
    QAction *m_quit;
    struct OpenWindow {
        QPointer<QMainWindow> window;
        const QObject *identity; // compared without touching a window being destroyed
        std::optional<PDFOpenRequest> request; // a reader's
    };
    // Adds the window to the registry until it is destroyed.
    void registerWindow(QMainWindow *window, std::optional<PDFOpenRequest> request);
    const OpenWindow *registered(const QObject *window) const;
    bool isLibrary(const QObject *window) const;

    QList<OpenWindow> m_windows;
    QPointer<QMainWindow> m_lastLibrary;
    QPointer<AboutDialog> m_aboutDialog;
    bool m_sessionRestoreGiven = false;
    bool m_sessionSavedAtQuit = false;
};

} // namespace quarrylume
