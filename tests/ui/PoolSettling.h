#pragma once

#include "library/WorkerPools.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtTest/QTest>

namespace quarrylume::testing {

// Runs queued continuations, and the work they start in turn, until the pools
// stay idle for three rounds, however slowly a loaded machine runs the threads.
// A chain of view-model steps (answer, next query, answer) outlasts any fixed
// pause there. Each round also lets `pauseMs` of timers run; gives up after 30 s.
inline void settlePools(WorkerPools &pools, int pauseMs = 0)
{
    const QDeadlineTimer limit(30000);
    for (int quietRounds = 0; quietRounds < 3 && !limit.hasExpired();) {
        pools.database().waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (pauseMs > 0)
            QTest::qWait(pauseMs);
        const bool idle = pools.database().activeThreadCount() == 0 && pools.imports().activeThreadCount() == 0;
        quietRounds = idle ? quietRounds + 1 : 0;
    }
}

} // namespace quarrylume::testing
