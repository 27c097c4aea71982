#pragma once

#include "model/Outcome.h"

#include "model/PoolHandOff.h"

#include <QFuture>
#include <QThreadPool>


#include <type_traits>
#include <utility>
#include <variant>

namespace quarrylume {

// What work returning R gives back: R, or std::monostate for void.
template <typename Work>
using OffThreadValue = std::conditional_t<std::is_void_v<std::invoke_result_t<Work &>>, std::monostate,
                                          std::invoke_result_t<Work &>>;

template <typename Work>
Outcome<OffThreadValue<Work>> outcomeOf(Work &work)
{
    using Value = OffThreadValue<Work>;
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Work &>>) {
            work();
            return Outcome<Value>(std::monostate{});
        } else {
            return Outcome<Value>(work());
        }
    } catch (const Error &error) {
        return Outcome<Value>(error);
    }
}

// Runs `work` on `pool` and catches the Error it throws, so that a coroutine on
// the GUI thread can `co_await` the outcome without an exception crossing
// threads. `work` must capture nothing that the GUI thread may destroy (never
// the view model itself): services and copied values only.
//
// Build the future in a named local and then `co_await` the local: g++ 12
// destroys a lambda that is a temporary of the co_await expression twice.
template <typename Work>
QFuture<Outcome<OffThreadValue<Work>>> runOffThread(QThreadPool &pool, Work work)
{
    using Value = OffThreadValue<Work>;
    return poolhandoff::runOnPool<Outcome<Value>>(pool, [work = std::move(work)]() mutable { return outcomeOf(work); });
}

} // namespace quarrylume
