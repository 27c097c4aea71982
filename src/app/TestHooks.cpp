/*
 * Lets another process hold the quit at a FIFO and follow the shown windows in a file. The log is
 * rebuilt from the live top-level widgets at each write, so nothing is remembered between writes.
 */
#include "app/TestHooks.h"

#include "app/QuarrylumeApp.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quarrylume::testhooks {

namespace {

QByteArray windowLines(const QuarrylumeApp &app)
{
    const QList<QMainWindow *> libraries = app.libraryWindows();
    QByteArray lines;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (libraries.contains(window))
            lines += "library";
        else if (const std::optional<PDFOpenRequest> request = app.requestOf(window))
            lines += "reader " + request->url.toString().toUtf8();
        else
            lines += QByteArray("window ") + window->metaObject()->className();
        lines += '\n';
    }
    return lines;
}

} // namespace

void holdQuit()
{
    const QByteArray path = qgetenv(HOLD_QUIT_VARIABLE);
    if (path.isEmpty())
        return;
    // Opening a FIFO for reading blocks until a writer opens it, so the hold starts here, before
    // the read.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char byte;
    // Ends on a byte or on 0, the writer's close; an interrupting signal makes it read again.
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

void logWindows(QuarrylumeApp &app)
{
    const QString path = qEnvironmentVariable(WINDOW_LOG_VARIABLE);
    if (path.isEmpty())
        return;
    // The path is copied because the lambda outlives this call.
    const auto write = [&app, path] {
        QSaveFile file(path); // whole or not at all, for a reader in another process
        if (file.open(QIODevice::WriteOnly)) {
            file.write(windowLines(app));
            file.commit();
        }
    };
    // Queued: written once the window that came has been shown.
    QObject::connect(&app, &QuarrylumeApp::windowsChanged, &app, write, Qt::QueuedConnection);
    // The signal tells only of later changes, so the present state is written now.
    write();
}

} // namespace quarrylume::testhooks
