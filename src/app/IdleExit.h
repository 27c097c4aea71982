#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace quarrylume {

// Ends a Quarrylume that the bus started to answer the desktop search, once
// it has had no call for a while and shows no window (a window, once opened,
// ends the application as it closes). The end is the ordinary quit.
class IdleExit final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DEFAULT_IDLE = std::chrono::seconds(30);
    // Milliseconds; replaces DEFAULT_IDLE when set to a positive number.
    static constexpr auto IDLE_VARIABLE = "QUARRYLUME_SEARCH_PROVIDER_IDLE_MS";

    // The idle time the environment sets, or DEFAULT_IDLE.
    static std::chrono::milliseconds configuredIdle();
    // Whether a top-level window is shown.
    static bool anyWindowShown();

    // Starts counting at once.
    explicit IdleExit(std::chrono::milliseconds idle, std::function<bool()> hasWindow = &IdleExit::anyWindowShown,
                      QObject *parent = nullptr);

    // A call came: the count starts again.
    void restart();

private:
    void expired();

    std::function<bool()> m_hasWindow;
    QTimer m_timer;
};

} // namespace quarrylume
