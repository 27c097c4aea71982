#pragma once

#include <QString>

namespace quarrylume {

// "~Ns remaining" under a minute (at least 1 s), otherwise "~Mm remaining" or
// "~Mm Ss remaining"; there is no hour unit.
QString formatTimeEstimate(double seconds);

} // namespace quarrylume
