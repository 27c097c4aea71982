#pragma once

#include <QDateTime>
#include <QString>

namespace quarrylume {

// ISO 8601 in UTC without fractional seconds, e.g. 2024-05-01T12:34:56Z.
// Stored timestamps use this form and are compared as text.
QString isoTimestamp(const QDateTime &time);
QString currentIsoTimestamp();

} // namespace quarrylume
