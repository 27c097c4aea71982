/*
 * Keeps the list of open requests in memory and mirrors it to a JSON file. The constructor loads
 * the file, and the mutating methods change the list and start a single-shot timer whose timeout
 * writes everything. File and parse errors are printed rather than passed to callers, so the list
 * in memory stays usable.
 */
#include "reader/SessionManager.h"

#include "model/Console.h"
#include "model/DataFolder.h"
#include "model/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace quarrylume {

namespace {

Error fileError(const QFileDevice &file)
{
    return Error(QStringLiteral("FileSystem"), qint64(file.error()), file.errorString());
}

// Replaces the file through a temporary one, so a failed write leaves the old session.
void writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fileError(file);
    // A short write counts as a failure; without the commit below, the target file is left
    // untouched.
    if (file.write(bytes) != bytes.size())
        throw fileError(file);
    if (!file.commit())
        throw fileError(file);
}

} // namespace

SessionManager &SessionManager::shared()
{
    // Never released: it must outlive every reader window, even at exit.
    static SessionManager *instance = new SessionManager(makeSessionFilePath());
    return *instance;
}

SessionManager::SessionManager(QString sessionFilePath, std::chrono::milliseconds saveDelay, QObject *parent)
    : QObject(parent), m_sessionFilePath(std::move(sessionFilePath))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setTimerType(Qt::PreciseTimer);
    m_saveTimer.setInterval(saveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &SessionManager::save);
    // Loading assigns the list directly, so it schedules no save.
    load();
}

QString SessionManager::makeSessionFilePath()
{
    const QString folder = applicationDataFolder();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder); // a failure shows when the file is written
    return folder + QStringLiteral("/session.json");
}

void SessionManager::load()
{
    QFile file(m_sessionFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    try {
        // If parsing throws, the assignment never happens and the list stays empty.
        m_activeSessions = PDFOpenRequest::listFromJson(bytes);
    } catch (const Error &error) {
        printLine(QStringLiteral("Failed to load session: ") + error.description());
    }
}

void SessionManager::registerRequest(const PDFOpenRequest &request)
{
    for (const PDFOpenRequest &stored : std::as_const(m_activeSessions)) {
        if (stored.id == request.id)
            return;
    }
    m_activeSessions.append(request);
    scheduleSave();
}

void SessionManager::unregister(const QUuid &id)
{
    m_activeSessions.removeIf([&id](const PDFOpenRequest &stored) { return stored.id == id; });
    scheduleSave();
}

void SessionManager::updatePage(const QUuid &id, qint64 page)
{
    for (PDFOpenRequest &stored : m_activeSessions) {
        if (stored.id != id)
            continue;
        // An unchanged page must not restart the timer, or repeated reports would keep postponing
        // the write.
        if (stored.page == page)
            return;
        stored.page = page;
        scheduleSave();
        return;
    }
}

void SessionManager::scheduleSave()
{
    // With a 2000 ms delay, changes at 0 and 1500 ms give one write at about 3500 ms.
    m_saveTimer.start(); // restarting cancels the wait already running
}

void SessionManager::save()
{
    // A direct call may come while the timer runs; stopping it avoids writing the same list twice.
    m_saveTimer.stop();
    try {
        writeWhole(m_sessionFilePath, PDFOpenRequest::listToJson(m_activeSessions));
    } catch (const Error &error) {
        printLine(QStringLiteral("Failed to save session: ") + error.description());
    }
}

} // namespace quarrylume
