#include "store/StatementInterrupt.h"

#include <sqlite3.h>

namespace quarrylume {

namespace {

// Steps of a statement's program between two looks at the token: a look costs
// next to nothing, and even a step-heavy search looks many times a millisecond.
constexpr int STEPS_BETWEEN_LOOKS = 1000;

} // namespace

StatementInterrupt::StatementInterrupt(sqlite3 *db, std::stop_token stop) : m_db(db), m_stop(std::move(stop))
{
    if (!m_stop.stop_possible())
        return;
    sqlite3_progress_handler(m_db, STEPS_BETWEEN_LOOKS, &StatementInterrupt::stopRequested, this);
    m_onStop.emplace(m_stop, Interrupt{m_db});
}

StatementInterrupt::~StatementInterrupt()
{
    m_onStop.reset(); // waits for an interrupt under way on another thread
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

void StatementInterrupt::Interrupt::operator()() const
{
    sqlite3_interrupt(db);
}

int StatementInterrupt::stopRequested(void *self)
{
    return static_cast<const StatementInterrupt *>(self)->m_stop.stop_requested() ? 1 : 0;
}

} // namespace quarrylume
