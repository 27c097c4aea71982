/*
 * Charges the time between two sightings to the earlier statement while a transaction is open, and
 * reports the sums by label.
 */
#include "TransactionTally.h"

#include "JsonText.h"
#include "WriteBreakdown.h"

namespace quarrylume::bench {

void TransactionTally::saw(const QString &sql)
{
    // The clock is read before the label is worked out, so that work is not charged to the
    // previous statement.
    const Clock::time_point now = Clock::now();
    const QString label = WriteBreakdown::labelOf(sql);
    // Tested before the flag changes: BEGIN at 0 ms, an insert at 2 and COMMIT at 7 give begin 2
    // ms and the insert 5, while the gap up to the next BEGIN is left out.
    if (m_inTransaction)
        m_seconds[m_lastLabel] += std::chrono::duration<double>(now - m_lastSighting).count();
    if (label == QStringLiteral("begin")) {
        m_inTransaction = true;
        // Counted at BEGIN, so a transaction that is rolled back counts too.
        ++m_transactions;
    } else if (label == QStringLiteral("commit") || label == QStringLiteral("rollback")) {
        m_inTransaction = false;
    }
    m_lastLabel = label;
    m_lastSighting = now;
}

nlohmann::ordered_json TransactionTally::toJson() const
{
    nlohmann::ordered_json result = {{"transactions", m_transactions}};
    double total = 0;
    for (const auto &[label, seconds] : m_seconds) {
        result[utf8(label) + "_s"] = rounded(seconds);
        total += seconds;
    }
    result["total_before_commit_s"] = rounded(total);
    return result;
}

} // namespace quarrylume::bench
