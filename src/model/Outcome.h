#pragma once

#include "model/PoolHandOff.h"
#include "model/Error.h"

#include <utility>
#include <variant>

namespace quarrylume {

// The value of work done on a worker thread, or the Error it threw, carried
// back to the GUI thread as a value.
template <typename T>
class Outcome {
public:
    Outcome(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Outcome(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool succeeded() const { return m_state.index() == 0; }
    const T &value() const { return std::get<0>(m_state); }
    T takeValue() { return std::move(std::get<0>(m_state)); }
    const Error &error() const { return std::get<1>(m_state); }

private:
    poolhandoff::HandOffMark m_handOff; // first: a copy made on another thread sees the worker's writes
    std::variant<T, Error> m_state;
};

} // namespace quarrylume
