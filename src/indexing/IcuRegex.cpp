/*
 * Wraps ICU's compile and search calls so that callers see a null pattern, false or no value
 * instead of a UErrorCode. Each search aliases the caller's text and makes its own matcher,
 * leaving the shared pattern unchanged.
 */
#include "indexing/IcuRegex.h"

#include <unicode/unistr.h>

namespace quarrylume::regex {

namespace {

// Read-only alias of the QString's buffer; `text` must outlive it.
icu::UnicodeString alias(QStringView text)
{
    // The false means not NUL-terminated: exactly size() units are read, as a view into a longer
    // string needs.
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

} // namespace

Pattern compile(const QString &pattern, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    Pattern compiled(icu::RegexPattern::compile(alias(pattern), flags, parseError, status));
    if (U_FAILURE(status))
        return nullptr;
    return compiled;
}

Pattern compileCaseInsensitive(const QString &pattern)
{
    return compile(pattern, UREGEX_CASE_INSENSITIVE);
}

bool finds(const icu::RegexPattern &pattern, QStringView text)
{
    // The matcher keeps a reference to this string, so it must be a named local that outlives the
    // matcher.
    const icu::UnicodeString input = alias(text);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status))
        return false;
    const bool found = matcher->find(status);
    return found && U_SUCCESS(status);
}

std::optional<QString> firstMatch(const icu::RegexPattern &pattern, QStringView text, int32_t group)
{
    const icu::UnicodeString input = alias(text);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    const int32_t start = matcher->start(group, status);
    const int32_t end = matcher->end(group, status);
    // A group that took no part in the match starts at -1. Offsets count UTF-16 units, as
    // QStringView does: a group from 5 to 15 gives mid(5, 10).
    if (U_FAILURE(status) || start < 0)
        return std::nullopt;
    return text.mid(start, end - start).toString();
}

} // namespace quarrylume::regex
