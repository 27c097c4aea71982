#pragma once

#include "app/UpdateController.h"

#include <QObject>

#include <optional>

namespace quarrylume {

// The application's side of update checking: owns the controller, mirrors its
// can-check flag for the "Check for Updates…" menu item and supplies the feed
// address from the settings.
class Updater final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    static constexpr auto FEED_URL_KEY = "QuarrylumeUpdateFeedURL";

    // The process-wide instance, created on first use and never released.
    static Updater &shared();

    explicit Updater(UpdateController::Options options = {}, QObject *parent = nullptr);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    UpdateController &controller() { return *m_controller; }

    // The text stored under FEED_URL_KEY, read afresh at every call and not
    // validated; none when the key holds no text.
    static std::optional<QString> supplyFeedURL();

Q_SIGNALS:
    void canCheckForUpdatesChanged();

private:
    void syncCanCheckForUpdates();

    bool m_canCheckForUpdates = false;
    UpdateController *m_controller = nullptr; // child
};

} // namespace quarrylume
