/*
 * Owns an update controller, supplies it with the stored feed address at each check and mirrors
 * its availability flag, passing on a signal when that flag changes.
 */
#include "app/Updater.h"

#include "model/ApplicationSettings.h"

namespace quarrylume {

Updater &Updater::shared()
{
    // Never deleted, so no destructor runs during static teardown, when the application object may
    // be gone.
    static Updater *const instance = new Updater;
    return *instance;
}

Updater::Updater(UpdateController::Options options, QObject *parent) : QObject(parent)
{
    m_controller = new UpdateController(&Updater::supplyFeedURL, std::move(options), this);
    connect(m_controller, &UpdateController::canCheckForUpdatesChanged, this, &Updater::syncCanCheckForUpdates);
    syncCanCheckForUpdates();
}

void Updater::syncCanCheckForUpdates()
{
    const bool value = m_controller->canCheckForUpdates();
    if (m_canCheckForUpdates == value)
        return;
    m_canCheckForUpdates = value;
    Q_EMIT canCheckForUpdatesChanged();
}

std::optional<QString> Updater::supplyFeedURL()
{
    return settingText(applicationSettings()->value(QLatin1String(FEED_URL_KEY)));
}

} // namespace quarrylume
