/*
 * Splits the time of one write among its statements. start empties the list, saw notes a label and
 * a time for each statement, and finish turns the gaps between those times into sums per label.
 * Without start, the statements of an earlier write would be counted again.
 */
#include "WriteBreakdown.h"

#include <algorithm>

namespace quarrylume::bench {

void WriteBreakdown::start()
{
    m_sightings.clear();
}

void WriteBreakdown::saw(const QString &sql)
{
    m_sightings.emplace_back(labelOf(sql), Clock::now());
}

WriteBreakdown::Parts WriteBreakdown::finish() const
{
    // Taken first, so the summing below is not charged to the last statement.
    const Clock::time_point end = Clock::now();
    Parts parts;
    for (std::size_t i = 0; i < m_sightings.size(); ++i) {
        // A statement lasts until the next one is seen, and the last until finish: sightings at 0,
        // 1 and 4 ms with finish at 9 give 1, 3 and 5 ms.
        const Clock::time_point until = i + 1 < m_sightings.size() ? m_sightings[i + 1].second : end;
        const double ms = std::chrono::duration<double, std::milli>(until - m_sightings[i].second).count();
        // A label seen before gets the time added to its entry, so the parts stay in the order in
        // which the labels first appeared.
        auto part = std::find_if(parts.begin(), parts.end(), [&](const auto &p) { return p.first == m_sightings[i].first; });
        if (part == parts.end())
            parts.emplace_back(m_sightings[i].first, ms);
        else
            part->second += ms;
    }
    return parts;
}

QString WriteBreakdown::labelOf(const QString &sql)
{
    // Line breaks and runs of spaces become single spaces, so SQL laid out over several lines
    // still matches the prefixes below. The comparison is case-sensitive.
    const QString s = sql.simplified();
    if (s.startsWith(QStringLiteral("BEGIN")))
        return QStringLiteral("begin");
    if (s.startsWith(QStringLiteral("COMMIT")))
        return QStringLiteral("commit");
    if (s.startsWith(QStringLiteral("INSERT OR REPLACE INTO papers")))
        return QStringLiteral("insert_paper");
    if (s.startsWith(QStringLiteral("DELETE FROM fts_papers")))
        return QStringLiteral("delete_chunks");
    if (s.startsWith(QStringLiteral("INSERT INTO fts_papers")))
        return QStringLiteral("insert_chunks");
    if (s.startsWith(QStringLiteral("INSERT OR IGNORE INTO tags")))
        return QStringLiteral("insert_tags");
    if (s.startsWith(QStringLiteral("SELECT first_rowid, last_rowid FROM chunk_ranges")))
        return QStringLiteral("read_chunk_range");
    if (s.startsWith(QStringLiteral("INSERT INTO chunk_ranges")))
        return QStringLiteral("write_chunk_range");
    if (s.startsWith(QStringLiteral("DELETE FROM chunk_ranges")))
        return QStringLiteral("delete_chunk_range");
    if (s.startsWith(QStringLiteral("ROLLBACK")))
        return QStringLiteral("rollback");
    // Any other statement is labelled with its own first 40 characters, so statements that differ
    // only after that are summed together.
    return s.left(40);
}

} // namespace quarrylume::bench
