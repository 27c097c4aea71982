#pragma once

#include "app/UpdateCheckAnswer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace quarrylume {

// Checks for updates at the user's request: fetches and reads the feed
// (UpdateFeed.h, at most 64 KiB) off the GUI thread, compares its version with this build's and answers in a
// message box. Only https is fetched, redirects included; nothing is
// downloaded or run. There is no schedule: a check runs only when asked.
class UpdateController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    // The feed address, asked afresh at every check; none when unset.
    using FeedAddress = std::function<std::optional<QString>()>;

    struct Options {
        QString currentVersion = QStringLiteral(QUARRYLUME_VERSION);
        // Schemes the feed may be fetched with. Only tests against a loopback
        // server widen this.
        QStringList allowedSchemes{QStringLiteral("https")};
        std::chrono::milliseconds timeout{15000};
    };

    explicit UpdateController(FeedAddress feedAddress, QObject *parent = nullptr);
    UpdateController(FeedAddress feedAddress, Options options, QObject *parent = nullptr);
    ~UpdateController() override;

    // True except while a check runs.
    bool canCheckForUpdates() const { return m_canCheck; }

    // Starts a check and shows its answer, window-modal over `window` when
    // given. Ignored while a check runs. Returns at once.
    void checkForUpdates(QWidget *window = nullptr);
    // The check alone: fetch, read, compare. Never throws.
    QCoro::Task<UpdateCheckAnswer> check();

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    // A check ended and its message box is open.
    void answered(const quarrylume::UpdateCheckAnswer &answer);

private:
    QCoro::Task<> checkAndAnswer(QPointer<QWidget> window);
    void setCanCheck(bool value);
    static void showAnswer(const UpdateCheckAnswer &answer, QWidget *window);

    FeedAddress m_feedAddress;
    Options m_options;
    bool m_canCheck = true;
    QThreadPool m_network; // last: waits for a fetch still running
};

} // namespace quarrylume
