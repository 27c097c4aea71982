/*
 * A single-shot timer measures the time since the last call and, when it runs out, quits the
 * application if the window test finds none shown.
 */
#include "app/IdleExit.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace quarrylume {

std::chrono::milliseconds IdleExit::configuredIdle()
{
    bool valid = false;
    const int ms = qEnvironmentVariableIntValue(IDLE_VARIABLE, &valid);
    // "5000" gives five seconds; "0", "-5" and "abc" give the default.
    return valid && ms > 0 ? std::chrono::milliseconds(ms) : DEFAULT_IDLE;
}

bool IdleExit::anyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *window) { return window->isVisible(); });
}

IdleExit::IdleExit(std::chrono::milliseconds idle, std::function<bool()> hasWindow, QObject *parent)
    : QObject(parent), m_hasWindow(std::move(hasWindow))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(idle);
    connect(&m_timer, &QTimer::timeout, this, &IdleExit::expired);
    m_timer.start();
}

void IdleExit::restart()
{
    m_timer.start();
}

void IdleExit::expired()
{
    // With a window shown, the timer stays stopped until the next restart.
    if (!m_hasWindow())
        QCoreApplication::quit();
}

} // namespace quarrylume
