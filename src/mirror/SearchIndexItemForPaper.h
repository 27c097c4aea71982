#pragma once

#include "mirror/SearchIndexItem.h"
#include "model/Paper.h"

#include <QDateTime>

#include <optional>

namespace quarrylume {

// The item of a paper as batch indexing writes it: identifiers, content type,
// title, author names and keywords.
SearchIndexItem basicSearchIndexItem(const Paper &paper, const QString &domainIdentifier);
// The item of a paper as single indexing writes it: the basic item plus a
// description and, when the year is known, a creation date.
SearchIndexItem fullSearchIndexItem(const Paper &paper, const QString &domainIdentifier);

// The authors text split at every comma, each piece trimmed of spaces and
// tabs; empty pieces stay.
QStringList searchIndexAuthorNames(const QString &authors);
// The first moment of `year` in the local time zone; none when there is no such date.
std::optional<QDateTime> startOfYear(qint64 year);

} // namespace quarrylume
