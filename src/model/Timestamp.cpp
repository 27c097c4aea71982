/*
 * Writes a time as UTC text in whole seconds, converting from its own zone first.
 */
#include "model/Timestamp.h"

namespace quarrylume {

QString isoTimestamp(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QString currentIsoTimestamp()
{
    return isoTimestamp(QDateTime::currentDateTimeUtc());
}

} // namespace quarrylume
