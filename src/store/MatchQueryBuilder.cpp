#include "store/MatchQueryBuilder.h"

#include "model/TextRules.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QStringList>

#include <array>
#include <memory>

namespace quarrylume::matchquery {

namespace {

constexpr std::array<QStringView, 3> OPERATOR_WORDS = {u"AND", u"OR", u"NOT"};

// A read-only ICU view of `text`, which must outlive it.
icu::UnicodeString icuAlias(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

std::unique_ptr<const icu::RegexPattern> compile(const char16_t *pattern, uint32_t flags)
{
    UParseError parseError;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<const icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(pattern), flags, parseError, status));
    if (U_FAILURE(status))
        return nullptr;
    return compiled;
}

// Patterns are compiled once; each call makes its own matcher (patterns are
// safe to share between threads, matchers are not).
const icu::RegexPattern *tokenPattern()
{
    static const auto pattern = compile(uR"(NEAR\s*\(([^)]*)\)|"[^"]*"|\S+)", UREGEX_CASE_INSENSITIVE);
    return pattern.get();
}

// ASCII digits only: FTS5 rejects any other digit as a NEAR distance.
const icu::RegexPattern *nearDistancePattern()
{
    static const auto pattern = compile(uR"(,\s*([0-9]+)\s*$)", 0);
    return pattern.get();
}

const icu::RegexPattern *nearTermPattern()
{
    static const auto pattern = compile(uR"("[^"]*"|\S+)", 0);
    return pattern.get();
}

struct Match {
    qsizetype start = 0;
    qsizetype end = 0;
    // Capture group 1, when it took part in the match.
    std::optional<std::pair<qsizetype, qsizetype>> group;
};

// Every match of `pattern` over `text`, in order, as UTF-16 ranges.
std::vector<Match> matchesOf(const icu::RegexPattern &pattern, const QString &text)
{
    std::vector<Match> matches;
    const icu::UnicodeString input = icuAlias(text);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status))
        return matches;
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match match{matcher->start(status), matcher->end(status), std::nullopt};
        if (matcher->groupCount() >= 1) {
            const int32_t groupStart = matcher->start(1, status);
            if (groupStart >= 0)
                match.group = std::pair<qsizetype, qsizetype>(groupStart, matcher->end(1, status));
        }
        if (U_FAILURE(status))
            break;
        matches.push_back(match);
    }
    return matches;
}

QString slice(const QString &text, qsizetype start, qsizetype end)
{
    return text.mid(start, end - start);
}

// The Unicode scalar starting at `index` and its length in UTF-16 units; a
// lone surrogate stands for itself.
char32_t scalarAt(QStringView text, qsizetype index, qsizetype &units)
{
    const QChar first = text[index];
    if (first.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(first, text[index + 1]);
    }
    units = 1;
    return first.unicode();
}

// The Unicode scalar ending just before `end` and its length in UTF-16 units.
char32_t scalarBefore(QStringView text, qsizetype end, qsizetype &units)
{
    const QChar last = text[end - 1];
    if (last.isLowSurrogate() && end >= 2 && text[end - 2].isHighSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(text[end - 2], last);
    }
    units = 1;
    return last.unicode();
}

QString trimmedToAlphanumeric(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    qsizetype units = 0;
    while (begin < end && !text::isAlphanumeric(scalarAt(text, begin, units)))
        begin += units;
    while (end > begin && !text::isAlphanumeric(scalarBefore(text, end, units)))
        end -= units;
    return slice(text, begin, end);
}

bool hasScalarOtherThanAlphanumericOrUnderscore(QStringView text)
{
    qsizetype units = 0;
    for (qsizetype i = 0; i < text.size(); i += units) {
        const char32_t c = scalarAt(text, i, units);
        if (c != U'_' && !text::isAlphanumeric(c))
            return true;
    }
    return false;
}

// The operator that `text` names in upper case, if any.
std::optional<QString> operatorNamed(const QString &text)
{
    const QString upper = text.toUpper();
    for (const QStringView word : OPERATOR_WORDS) {
        if (text::canonicallyEqual(upper, word))
            return word.toString();
    }
    return std::nullopt;
}

bool isOperatorToken(const QString &token)
{
    for (const QStringView word : OPERATOR_WORDS) {
        if (token == word)
            return true;
    }
    return false;
}

bool isQuotedRun(QStringView match)
{
    return match.size() >= 2 && match.front() == u'"' && match.back() == u'"';
}

bool hasEmptyInside(QStringView phrase)
{
    return text::trimmedSpacesAndTabs(phrase.mid(1, phrase.size() - 2)).isEmpty();
}

void appendToken(QStringList &tokens, const QString &token)
{
    // FTS5 rejects two operators in a row ("a AND NOT b"); the last one typed wins.
    if (isOperatorToken(token) && !tokens.isEmpty() && isOperatorToken(tokens.last()))
        tokens.last() = token;
    else
        tokens.append(token);
}

} // namespace

std::optional<QString> buildWordTerm(const QString &word)
{
    QString cleaned = word;
    cleaned.remove(u'"');
    cleaned = trimmedToAlphanumeric(cleaned);
    if (cleaned.isEmpty())
        return std::nullopt;
    // A phrase is how FTS5 takes a term with inner punctuation, and the only way
    // it takes AND, OR or NOT as a word rather than an operator.
    if (hasScalarOtherThanAlphanumericOrUnderscore(cleaned) || operatorNamed(cleaned))
        cleaned = u'"' + cleaned + u'"';
    return cleaned + u'*';
}

std::optional<QString> buildNearToken(const QString &match)
{
    if (isQuotedRun(match)) {
        if (hasEmptyInside(match))
            return std::nullopt;
        return match;
    }
    return buildWordTerm(match);
}

std::optional<QString> buildNearGroup(const QString &inner)
{
    QString terms = inner;
    std::optional<QString> distance;
    if (const icu::RegexPattern *pattern = nearDistancePattern()) {
        const std::vector<Match> found = matchesOf(*pattern, terms);
        if (!found.empty() && found.front().group) {
            const Match &match = found.front();
            distance = slice(terms, match.group->first, match.group->second);
            terms.remove(match.start, match.end - match.start);
        }
    }
    const icu::RegexPattern *termPattern = nearTermPattern();
    if (!termPattern)
        return std::nullopt;
    QStringList parts;
    for (const Match &match : matchesOf(*termPattern, terms)) {
        if (const std::optional<QString> term = buildNearToken(slice(terms, match.start, match.end)))
            parts.append(*term);
    }
    if (parts.isEmpty())
        return std::nullopt;
    QString group = QStringLiteral("NEAR(") + parts.join(u' ');
    if (distance)
        group += QStringLiteral(", ") + *distance;
    return group + u')';
}

QString buildMatchQuery(const QString &userText)
{
    QString text = userText;
    text.replace(QChar(0x201C), u'"');
    text.replace(QChar(0x201D), u'"');
    // The store binds text only up to its first NUL, which would cut the
    // expression short (inside a phrase, say); a NUL separates like a space.
    text.replace(QChar(u'\0'), u' ');

    const icu::RegexPattern *pattern = tokenPattern();
    if (!pattern) {
        text.remove(u'"');
        return text;
    }

    QStringList tokens;
    for (const Match &match : matchesOf(*pattern, text)) {
        const QString matched = slice(text, match.start, match.end);
        if (match.group) {
            if (const std::optional<QString> group = buildNearGroup(slice(text, match.group->first, match.group->second)))
                appendToken(tokens, *group);
        } else if (isQuotedRun(matched)) {
            if (!hasEmptyInside(matched))
                appendToken(tokens, matched);
        } else if (const std::optional<QString> word = operatorNamed(matched)) {
            appendToken(tokens, *word);
        } else if (const std::optional<QString> term = buildWordTerm(matched)) {
            appendToken(tokens, *term);
        }
    }

    while (!tokens.isEmpty() && isOperatorToken(tokens.last()))
        tokens.removeLast();
    // A leading NOT stays: FTS5 rejects it, and the search finds nothing.
    while (!tokens.isEmpty() && (tokens.first() == u"AND" || tokens.first() == u"OR"))
        tokens.removeFirst();
    return tokens.join(u' ');
}

} // namespace quarrylume::matchquery
