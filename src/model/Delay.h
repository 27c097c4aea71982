#pragma once

#include <QCoroTask>

#include <chrono>
#include <stop_token>

namespace quarrylume {

// Suspends the calling GUI-thread coroutine for `duration` on a monotonic clock,
// never less. A stop request ends the wait early; the caller checks its token.
QCoro::Task<> sleepFor(std::chrono::milliseconds duration, std::stop_token stop = {});

// Suspends until the event loop's next turn. A task that is started from an
// operation begins with it, so the operation always returns before the task's
// work, however quickly that work would finish.
QCoro::Task<> nextEventLoopTurn();

} // namespace quarrylume
