#pragma once

#include "model/Paper.h"
#include "model/TextRules.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quarrylume {

// Equality as observed properties judge a change: texts by canonical
// equivalence, everything else by its own ==.
inline bool samePropertyValue(const QString &a, const QString &b)
{
    return text::canonicallyEqual(a, b);
}

inline bool samePropertyValue(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || text::canonicallyEqual(*a, *b));
}

inline bool samePropertyValue(const QStringList &a, const QStringList &b)
{
    return tagListsEqual(a, b);
}

template <typename T>
bool samePropertyValue(const T &a, const T &b)
{
    return a == b;
}

} // namespace quarrylume
