#pragma once

#include <QSemaphore>

#include <chrono>

namespace quarrylume::offthreadtiming {

// How work handed to a pool gives back its result. Tests choose it through the
// environment variable QUARRYLUME_OFFTHREAD_TIMING, read once per process:
//  - "eager": the helper waits for the work before it returns the future, so an
//    awaiting coroutine resumes at once, as on an idle machine;
//  - "late": each result is handed back LATE_BY after the work ended, as on a
//    busy machine.
// Unset (or any other value): results are handed back as soon as they exist.
enum class Mode { Prompt, Eager, Late };

constexpr std::chrono::milliseconds LATE_BY{5};

// An eager wait gives up after this, so that work which needs the waiting
// thread (a test's server on it, an answer the test holds back) still ends.
constexpr std::chrono::milliseconds EAGER_WAIT_LIMIT{250};

Mode mode();

// Waits until `done` is released, at most EAGER_WAIT_LIMIT; says so on the
// console when it gives up.
void waitEagerly(QSemaphore &done);

} // namespace quarrylume::offthreadtiming
