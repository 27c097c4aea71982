#pragma once

#include <optional>
#include <stop_token>

struct sqlite3;

namespace quarrylume {

// While it lives, a stop request interrupts the statement running on `db` and
// every one started after it: a progress handler asks the token every few
// hundred steps of the statement's program, and the request itself calls
// sqlite3_interrupt for the steps that run long inside FTS5. An interrupted
// statement ends as if it had failed; the caller tells the two apart by the
// token. Neither copied nor moved: the handler holds its address.
class StatementInterrupt {
public:
    StatementInterrupt(sqlite3 *db, std::stop_token stop);
    ~StatementInterrupt();
    StatementInterrupt(const StatementInterrupt &) = delete;
    StatementInterrupt &operator=(const StatementInterrupt &) = delete;

private:
    struct Interrupt {
        sqlite3 *db;
        void operator()() const;
    };

    static int stopRequested(void *self);

    sqlite3 *m_db;
    std::stop_token m_stop;
    std::optional<std::stop_callback<Interrupt>> m_onStop;
};

} // namespace quarrylume
