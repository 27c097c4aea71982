#pragma once

#include <nlohmann/json.hpp>

#include "LatencyStats.h"

#include <QString>

#include <map>

namespace quarrylume::bench {

// Sums, per statement, the time spent inside the paper write transactions of
// a run, from the database's statement observer. The observer runs inside the
// executor's turn, and nothing interleaves with a transaction, so the time
// from one statement's sighting to the next one's is that statement's own
// (prepare included). COMMIT's own time is not seen: nothing follows it in
// the turn.
class TransactionTally {
public:
    // Called with each statement, inside the turn (so never concurrently).
    void saw(const QString &sql);

    qint64 transactions() const { return m_transactions; }
    // {label: seconds, ...} of the statements between BEGIN and COMMIT.
    nlohmann::ordered_json toJson() const;

private:
    bool m_inTransaction = false;
    QString m_lastLabel;
    Clock::time_point m_lastSighting;
    std::map<QString, double> m_seconds;
    qint64 m_transactions = 0;
};

} // namespace quarrylume::bench
