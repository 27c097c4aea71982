/*
 * Splits search text into free text and optional field filters. The text is first cut into tokens
 * at white space outside quotes; each token is then divided at its first colon, and a recognised
 * key in front of it sets a filter, while other tokens go back to the free text. Tokens and colons
 * are found by user-perceived characters, not UTF-16 units. Two results compare equal when their
 * texts are canonically equivalent and their years match.
 */
#include "library/ParsedQuery.h"

#include "model/TextRules.h"

#include <limits>

namespace quarrylume {

namespace {

bool isQuote(const QString &character)
{
    return character.size() == 1
        && (character[0] == u'"' || character[0] == QChar(0x201C) || character[0] == QChar(0x201D));
}

// A character counts as white space when its first code point does; CR LF is
// one character.
bool isWhitespaceCharacter(const QString &character)
{
    return text::isWhitespace(character.at(0).isHighSurrogate() && character.size() > 1
                                  ? QChar::surrogateToUcs4(character[0], character[1])
                                  : character[0].unicode());
}

// UTF-16 offset of the first character that is a colon, or -1.
qsizetype firstColon(const QString &token)
{
    if (!token.contains(u':'))
        return -1;
    qsizetype offset = 0;
    for (const QString &character : text::userPerceivedCharacters(token)) {
        // The whole character must be a colon: one that carries a combining mark does not count,
        // although the quick test above lets it through.
        if (character == u":")
            return offset;
        offset += character.size();
    }
    return -1;
}

// An optional sign and one or more ASCII digits, within the 64-bit range.
// QString::toLongLong is not this rule: it accepts surrounding blanks.
std::optional<qint64> strictInteger(QStringView value)
{
    bool negative = false;
    if (!value.isEmpty() && (value[0] == u'+' || value[0] == u'-')) {
        negative = value[0] == u'-';
        value = value.mid(1);
    }
    if (value.isEmpty())
        return std::nullopt;
    // Accumulate as a negative number so that the minimum fits.
    qint64 result = 0;
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    for (const QChar c : value) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Rejects a step that would pass the minimum. Division truncates towards zero, so with
        // result -922337203685477580 the digit 8 gives that same bound and is accepted, landing
        // exactly on the minimum, while 9 gives a bound ending in 579 and is refused.
        if (result < (minimum + digit) / 10)
            return std::nullopt;
        result = result * 10 - digit;
    }
    if (negative)
        return result;
    // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign is out
    // of range and must not be negated.
    if (result == minimum)
        return std::nullopt;
    return -result;
}

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || text::canonicallyEqual(*a, *b));
}

} // namespace

QStringList ParsedQuery::tokenize(const QString &text)
{
    QStringList tokens;
    QString current;
    bool quoting = false;
    for (const QString &character : text::userPerceivedCharacters(text)) {
        if (isQuote(character)) {
            // Any of the three quote characters ends a run that another began. An unclosed quote
            // keeps the rest of the text in one token.
            quoting = !quoting;
            current += u'"';
        } else if (quoting || !isWhitespaceCharacter(character)) {
            current += character;
        } else if (!current.isEmpty()) {
            tokens.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        tokens.append(current);
    return tokens;
}

ParsedQuery ParsedQuery::parse(const QString &text)
{
    ParsedQuery query;
    QStringList terms;
    for (const QString &token : tokenize(text)) {
        const qsizetype colon = firstColon(token);
        // Covers both no colon (-1) and a leading colon (0), where the key would be empty.
        if (colon <= 0) {
            terms.append(token);
            continue;
        }
        const QString key = text::lowercased(QStringView(token).left(colon));
        QString value = token.mid(colon + 1);
        value.remove(u'"');
        // A key with nothing after it, such as title: or title:"", is dropped whole, even when the
        // key is unknown.
        if (value.isEmpty())
            continue;
        // A repeated key overwrites the earlier value, so year:2020 year:x leaves no year. An
        // unknown key keeps its token, quotes included: "title:x" quoted as a whole has the key
        // "title with its leading quote, and so stays free text.
        if (key == u"title")
            query.title = value;
        else if (key == u"author" || key == u"authors")
            query.author = value;
        else if (key == u"filename" || key == u"file")
            query.filename = value;
        else if (key == u"year")
            query.year = strictInteger(value);
        else
            terms.append(token);
    }
    query.fullText = text::trimmedSpacesAndTabs(terms.join(u' '));
    return query;
}

bool operator==(const ParsedQuery &a, const ParsedQuery &b)
{
    return text::canonicallyEqual(a.fullText, b.fullText) && sameText(a.title, b.title)
        && sameText(a.author, b.author) && sameText(a.filename, b.filename) && a.year == b.year;
}

} // namespace quarrylume
