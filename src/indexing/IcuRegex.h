#pragma once

#include <QString>
#include <QStringView>

#include <unicode/regex.h>

#include <memory>
#include <optional>

// ICU regular expressions over the UTF-16 of a QString, without copying it.
// A compiled pattern may be shared by threads; matchers are made per call.
namespace quarrylume::regex {

using Pattern = std::unique_ptr<const icu::RegexPattern>;

// Null when the pattern does not compile.
Pattern compile(const QString &pattern, uint32_t flags = 0);
Pattern compileCaseInsensitive(const QString &pattern);

// Whether the pattern matches anywhere in `text`.
bool finds(const icu::RegexPattern &pattern, QStringView text);

// The text of capture group `group` (0: the whole match) of the first match.
std::optional<QString> firstMatch(const icu::RegexPattern &pattern, QStringView text, int32_t group = 0);

} // namespace quarrylume::regex
