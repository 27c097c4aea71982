/*
 * Reads the timing mode from the environment and gives the eager mode its bounded wait on a
 * semaphore.
 */
#include "model/OffThreadTiming.h"

#include <QByteArray>
#include <QDebug>
#include <QtGlobal>

namespace quarrylume::offthreadtiming {

namespace {

Mode fromEnvironment()
{
    const QByteArray value = qgetenv("QUARRYLUME_OFFTHREAD_TIMING");
    if (value == "eager")
        return Mode::Eager;
    if (value == "late")
        return Mode::Late;
    return Mode::Prompt;
}

} // namespace

Mode mode()
{
    // A function-local static is initialised once even under concurrent first calls, so later
    // changes to the variable have no effect.
    static const Mode chosen = fromEnvironment();
    return chosen;
}

void waitEagerly(QSemaphore &done)
{
    if (!done.tryAcquire(1, static_cast<int>(EAGER_WAIT_LIMIT.count())))
        qWarning("QUARRYLUME_OFFTHREAD_TIMING=eager: work still runs after %lld ms; its future is returned unfinished",
                 static_cast<long long>(EAGER_WAIT_LIMIT.count()));
}

} // namespace quarrylume::offthreadtiming
