/*
 * Converts Qt text to the UTF-8 std::string used in JSON.
 */
#pragma once

#include <QString>

#include <string>

namespace quarrylume::bench {

inline std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace quarrylume::bench
