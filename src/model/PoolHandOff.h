#pragma once

#include "model/OffThreadTiming.h"

#include <QFuture>
#include <QPromise>
#include <QSemaphore>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <thread>
#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

// Qt's thread pools queue work and wake their threads through futexes inside
// Qt, which ThreadSanitizer cannot see. Work started through startOnPool, and
// values handed back with it, mark each hand-over explicitly, so the sanitizer
// knows what the pool guarantees and reports only real races. Without the
// sanitizer the marks compile to nothing.
namespace quarrylume::poolhandoff {

inline void *anchor()
{
    static char address;
    return &address;
}

// Everything this thread wrote so far happens before what follows a takeOver().
inline void handOver()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(anchor());
#endif
}

inline void takeOver()
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(anchor());
#endif
}

// A member that marks the hand-over when the value holding it is copied or
// moved, before any other member is read (it must come first).
struct HandOffMark {
    HandOffMark() = default;
    HandOffMark(const HandOffMark &) { takeOver(); }
    HandOffMark(HandOffMark &&) noexcept { takeOver(); }
    HandOffMark &operator=(const HandOffMark &)
    {
        takeOver();
        return *this;
    }
    HandOffMark &operator=(HandOffMark &&) noexcept
    {
        takeOver();
        return *this;
    }
};

// Runs `work` on `pool`; the task is fully built before it is handed over.
template <typename Work>
void startOnPool(QThreadPool &pool, Work work)
{
    std::function<void()> task = [work = std::move(work)]() mutable {
        takeOver();
        work();
        handOver();
    };
    handOver();
    pool.start(std::move(task));
}

// Runs `work` on `pool` and gives its result through a future. The result is
// handed over before the future reports it finished; a reader on another
// thread calls takeOver() before reading it (or holds it in a value with a
// HandOffMark). The timing mode (model/OffThreadTiming.h) may make the future
// finished on return, or its result late.
template <typename Result, typename Work>
QFuture<Result> runOnPool(QThreadPool &pool, Work work)
{
    using namespace offthreadtiming;
    const Mode timing = mode();
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    const auto done = timing == Mode::Eager ? std::make_shared<QSemaphore>() : nullptr;
    startOnPool(pool, [promise, done, timing, work = std::move(work)]() mutable {
        Result result = work();
        if (timing == Mode::Late)
            std::this_thread::sleep_for(LATE_BY);
        promise->addResult(std::move(result));
        handOver();
        promise->finish();
        if (done)
            done->release();
    });
    if (done)
        waitEagerly(*done);
    return future;
}

} // namespace quarrylume::poolhandoff
