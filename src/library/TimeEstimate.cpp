#include "library/TimeEstimate.h"

#include <algorithm>
#include <cmath>

namespace quarrylume {

namespace {

// Whole seconds, truncated towards zero; absurd values are held to a range
// that converts safely.
qint64 wholeSeconds(double seconds)
{
    constexpr double LIMIT = 1e15;
    if (std::isnan(seconds))
        return 0;
    return static_cast<qint64>(std::clamp(seconds, -LIMIT, LIMIT));
}

} // namespace

QString formatTimeEstimate(double seconds)
{
    if (!(seconds >= 60)) {
        const qint64 shown = std::max<qint64>(1, wholeSeconds(seconds));
        return QStringLiteral("~%1s remaining").arg(shown);
    }
    const qint64 total = wholeSeconds(seconds);
    const qint64 minutes = total / 60;
    const qint64 rest = total - 60 * minutes;
    if (rest == 0)
        return QStringLiteral("~%1m remaining").arg(minutes);
    return QStringLiteral("~%1m %2s remaining").arg(minutes).arg(rest);
}

} // namespace quarrylume
