#pragma once

#include "reader/PDFOpenRequest.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QUuid>

#include <chrono>

namespace quarrylume {

// The reading session: the requests of the open reader windows, in the order
// they registered, with the page each last showed, kept in "session.json"
// beside the library database. Lives on the GUI thread; the file is read when
// the manager is made and rewritten whole a short while after the last change.
class SessionManager : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds SAVE_DELAY{2000};

    // The process's instance, made on first use and never released.
    static SessionManager &shared();

    // A manager over the file at `sessionFilePath`, read now; `saveDelay` is
    // how long after the last change the file is written.
    explicit SessionManager(QString sessionFilePath, std::chrono::milliseconds saveDelay = SAVE_DELAY,
                            QObject *parent = nullptr);

    const QString &sessionFilePath() const { return m_sessionFilePath; }
    const QList<PDFOpenRequest> &activeSessions() const { return m_activeSessions; }
    // Whether a debounced save is waiting.
    bool isSavePending() const { return m_saveTimer.isActive(); }

    // Appends the request unless one with its id is stored (then nothing happens at all).
    void registerRequest(const PDFOpenRequest &request);
    // Removes every request with that id; schedules a save even when none was stored.
    void unregister(const QUuid &id);
    // The first request with that id now names `page` (1-based).
    void updatePage(const QUuid &id, qint64 page);
    // Writes the file now; a waiting save is cancelled.
    void save();

    // "session.json" in the application's data folder, which is made when missing.
    static QString makeSessionFilePath();

private:
    void load();
    void scheduleSave();

    QString m_sessionFilePath;
    QList<PDFOpenRequest> m_activeSessions;
    QTimer m_saveTimer;
};

} // namespace quarrylume
