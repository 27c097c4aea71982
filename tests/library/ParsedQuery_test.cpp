/*
 * Checks how a query line is split into free text and the title, author, filename and year
 * filters. A table of named inputs is run through ParsedQuery::parse and compared with the
 * expected result as a whole, so a wrong value in any field fails the case. Separate tests look at
 * the tokens, at characters made of several code points, and at equality. The printing functions
 * make a failed comparison readable.
 */
#include "library/ParsedQuery.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace quarrylume {

// GoogleTest finds this through the namespace of its argument, so it has to be in quarrylume
// itself and not in the unnamed namespace below, where that lookup would miss it.
void PrintTo(const ParsedQuery &q, std::ostream *os)
{
    const auto print = [os](const char *name, const std::optional<QString> &value) {
        *os << ", " << name << ' ';
        // Quotes appear only around a present value, so an empty text prints as two quotes and an
        // absent one as none.
        if (value)
            *os << '"' << value->toStdString() << '"';
        else
            *os << "none";
    };
    *os << "{fullText \"" << q.fullText.toStdString() << '"';
    print("title", q.title);
    print("author", q.author);
    print("filename", q.filename);
    *os << ", year ";
    if (q.year)
        *os << *q.year;
    else
        *os << "none";
    *os << '}';
}

namespace {

struct ParseCase {
    // Becomes part of the test name, so it must be unique in the table and made of letters and
    // digits.
    const char *name;
    QString input;
    ParsedQuery expected;
};

// Expected result for input without filters: the optional fields stay absent.
ParsedQuery freeText(const QString &fullText)
{
    return ParsedQuery{.fullText = fullText};
}

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParsedQueryTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsedQueryTable, Parses)
{
    EXPECT_EQ(ParsedQuery::parse(GetParam().input), GetParam().expected) << "input: " << GetParam().input.toStdString();
}

// A later filter replaces an earlier one even when its value is invalid, so year:2020 year:abc
// ends with no year. A key with an empty value vanishes even if the key is unknown, so title: foo:
// bar leaves just bar. Years must fit a signed 64-bit number: 9223372036854775807 is accepted and
// one more gives no year. An unclosed quote protects the blanks after it up to the end of the
// input.
const ParseCase parseCases[] = {
    {"Empty", "", freeText("")},
    {"WhitespaceOnly", " \t\n\u3000 ", freeText("")},
    {"WhitespaceRunsCollapse", "neural  \t\nnetworks", freeText("neural networks")},
    {"CurlyPhraseThenWord", u"\u201Cdeep learning\u201D survey"_qs, freeText("\"deep learning\" survey")},
    {"MixedCurlyQuotesPair", u"\u201Dab cd\u201C"_qs, freeText("\"ab cd\"")},
    {"TitlePhraseAndYear", "title:\"two words\" year:2021",
     ParsedQuery{.title = "two words", .year = 2021}},
    {"CurlyQuotedTitle", u"title:\u201Ctwo words\u201D"_qs, ParsedQuery{.title = "two words"}},
    {"KeysCaseInsensitiveValuesKeepCase", "Title:Transformers AUTHOR:Smith",
     ParsedQuery{.title = "Transformers", .author = "Smith"}},
    {"AuthorsAndFileAliases", "authors:Lee file:notes.pdf", ParsedQuery{.author = "Lee", .filename = "notes.pdf"}},
    {"FilenameKey", "filename:Report", ParsedQuery{.filename = "Report"}},
    {"LastFilterWins", "title:a title:b", ParsedQuery{.title = "b"}},
    {"InvalidYearReplacesValidOne", "year:2020 year:abc", ParsedQuery{}},
    {"InvalidYearAloneAddsNothing", "year:abc", ParsedQuery{}},
    {"YearPlusSign", "year:+2020", ParsedQuery{.year = 2020}},
    {"YearMinus", "year:-5", ParsedQuery{.year = -5}},
    {"YearWithBlankIsNoYear", "year:\" 2020\"", ParsedQuery{}},
    {"YearTrailingBlankIsNoYear", "year:\"2020 \"", ParsedQuery{}},
    {"YearSignOnly", "year:+", ParsedQuery{}},
    {"YearNonAsciiDigits", u"year:\u0662\u0660\u0662\u0660"_qs, ParsedQuery{}},
    {"YearMaximum", "year:9223372036854775807", ParsedQuery{.year = std::numeric_limits<qint64>::max()}},
    {"YearMinimum", "year:-9223372036854775808", ParsedQuery{.year = std::numeric_limits<qint64>::min()}},
    {"YearOverflow", "year:9223372036854775808", ParsedQuery{}},
    {"EmptyValueVanishes", "title: foo: bar", freeText("bar")},
    {"QuotesOnlyValueVanishes", "title:\"\" x", freeText("x")},
    {"LeadingColonIsTerm", ":foo", freeText(":foo")},
    {"UnknownKeyIsTermUnchanged", "foo:bar baz:\"a b\"", freeText("foo:bar baz:\"a b\"")},
    {"LaterColonsStayInValue", "title:a:b", ParsedQuery{.title = "a:b"}},
    {"FiltersBetweenTerms", "graph author:Knuth theory", ParsedQuery{.fullText = "graph theory", .author = "Knuth"}},
    {"UnclosedQuoteRunsToEnd", "alpha \"beta  gamma\tdelta", freeText("alpha \"beta  gamma\tdelta")},
    {"UnclosedQuoteInFilter", "title:\"open ended", ParsedQuery{.title = "open ended"}},
};

// Names each instance after its case instead of its index, so a failure points straight at the
// row.
INSTANTIATE_TEST_SUITE_P(Cases, ParsedQueryTable, ::testing::ValuesIn(parseCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ParsedQueryTokenize, KeepsQuotesAsPlainQuotesInsideTokens)
{
    // Curly quotes come out as plain ones and keep the blank between them, while the double blank
    // before d produces no empty token.
    EXPECT_EQ(ParsedQuery::tokenize(u"a \u201Cb c\u201D  d"_qs), QStringList({"a", "\"b c\"", "d"}));
}

TEST(ParsedQueryTokenize, WalksUserPerceivedCharacters)
{
    // A quote followed by a combining mark is one character that is not a quote,
    // and a space with a combining mark is not a separator of its own.
    const QString accentedQuote = u"\"\u0301x y"_qs;
    EXPECT_EQ(ParsedQuery::tokenize(accentedQuote), QStringList({u"\"\u0301x"_qs, "y"}));
    // CR LF is one white-space character.
    EXPECT_EQ(ParsedQuery::tokenize("a\r\nb"), QStringList({"a", "b"}));
    // A colon carrying a combining mark does not start a filter value.
    EXPECT_EQ(ParsedQuery::parse(u"title:\u0301x"_qs), freeText(u"title:\u0301x"_qs));
}

TEST(ParsedQueryEquality, UsesCanonicalEquivalence)
{
    // The accented letter is one code point on the left and a letter plus a combining mark on the
    // right, yet the two queries are equal. The next check shows that the same value under another
    // filter is not.
    EXPECT_EQ(ParsedQuery::parse(u"title:caf\u00E9"_qs), ParsedQuery::parse(u"title:cafe\u0301"_qs));
    EXPECT_FALSE(ParsedQuery::parse("title:a") == ParsedQuery::parse("author:a"));
}

} // namespace
} // namespace quarrylume
