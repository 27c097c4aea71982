#include "model/Delay.h"

#include <QCoroTimer>
#include <QMetaObject>
#include <QTimer>

namespace quarrylume {

QCoro::Task<> sleepFor(std::chrono::milliseconds duration, std::stop_token stop)
{
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early.
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    // A stop request may come from any thread; the timer is restarted on its own.
    std::stop_callback endEarly(stop, [&timer] {
        QMetaObject::invokeMethod(&timer, [&timer] { timer.start(0); }, Qt::QueuedConnection);
    });
    co_await timer;
}

QCoro::Task<> nextEventLoopTurn()
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

} // namespace quarrylume
