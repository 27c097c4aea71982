#pragma once

#include "LatencyStats.h"

#include <QString>

#include <utility>
#include <vector>

namespace quarrylume::bench {

// Splits the time of one paper write over its statements. Fed by the
// database's statement observer, which sees each statement just before it is
// prepared: a statement's time runs from its sighting to the next one's (the
// last one's to the end of the write).
class WriteBreakdown {
public:
    using Parts = std::vector<std::pair<QString, double>>; // label, milliseconds, in first-seen order

    void start();
    void saw(const QString &sql);
    // The statements' times since start(), summed per label.
    Parts finish() const;

    // A short name for a statement of the paper write.
    static QString labelOf(const QString &sql);

private:
    std::vector<std::pair<QString, Clock::time_point>> m_sightings;
};

} // namespace quarrylume::bench
