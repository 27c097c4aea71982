/*
 * Checks how typed search text becomes an FTS5 MATCH expression, in two ways. Fixed tables compare
 * the exact output string and need no database, while the later tests send the output through
 * Fts5Probe into a real fts_papers table, so that FTS5 itself judges the syntax. An expression
 * that opens with NOT stands apart: the builder keeps it and FTS5 refuses it, so the broad test
 * skips that form and the last test pins the refusal.
 */
#include "store/MatchQueryBuilder.h"

#include "Fts5Probe.h"

#include <gtest/gtest.h>

using namespace quarrylume;

namespace {

// An empty expected means there is nothing to search for. QString equality treats null and empty
// alike, so a row does not tell which of the two the builder returned.
struct Case {
    QString input;
    QString expected;
};

} // namespace

TEST(MatchQueryTest, RewritesUserTextIntoFts5Expressions)
{
    // FTS5 is not asked here, so a changed row must be checked against its grammar by hand. For
    // example, a bare hyphen cannot stand in an FTS5 word, which is why self-attention is quoted,
    // and the star follows the closing quote to keep it a prefix search.
    const std::vector<Case> cases = {
        // Words become prefix terms; neighbours are an implicit AND.
        {u"attention AND transformer"_qs, u"attention* AND transformer*"_qs},
        {u"attention transformer"_qs, u"attention* transformer*"_qs},
        {u"attention*"_qs, u"attention*"_qs},
        {u"Attention and Transformer"_qs, u"Attention* AND Transformer*"_qs},
        {u"deep or shallow not wide"_qs, u"deep* OR shallow* NOT wide*"_qs},
        // Quoted phrases pass unchanged, without a star.
        {u"\"graph neural\""_qs, u"\"graph neural\""_qs},
        {u"\"graph neural\" attention"_qs, u"\"graph neural\" attention*"_qs},
        // NEAR groups, with and without a distance, in any letter case.
        {u"NEAR(graph neural, 5)"_qs, u"NEAR(graph* neural*, 5)"_qs},
        {u"NEAR(graph neural)"_qs, u"NEAR(graph* neural*)"_qs},
        {u"near(graph \"neural network\")"_qs, u"NEAR(graph* \"neural network\")"_qs},
        {u"Near (graph neural ,  10 )"_qs, u"NEAR(graph* neural*, 10)"_qs},
        // Punctuation: inner punctuation quotes the word, outer is dropped.
        {u"self-attention"_qs, u"\"self-attention\"*"_qs},
        {u"(attention),"_qs, u"attention*"_qs},
        {u"l'attention"_qs, u"\"l'attention\"*"_qs},
        {u"under_score"_qs, u"under_score*"_qs},
        {u"\"unbalanced"_qs, u"unbalanced*"_qs},
        {u"注意力 机制"_qs, u"注意力* 机制*"_qs},
        // Curly quotes behave like straight ones.
        {u"\u201Cgraph neural\u201D attention"_qs, u"\"graph neural\" attention*"_qs},
        {u"near(graph \u201Cneural network\u201D)"_qs, u"NEAR(graph* \"neural network\")"_qs},
        // Trailing operators go; a leading AND or OR goes, a leading NOT stays.
        {u"attention AND"_qs, u"attention*"_qs},
        {u"attention OR NOT"_qs, u"attention*"_qs},
        {u"AND attention"_qs, u"attention*"_qs},
        {u"or attention"_qs, u"attention*"_qs},
        {u"NOT attention"_qs, u"NOT attention*"_qs},
        {u"AND OR NOT"_qs, QString()},
        // Empty groups and empty quotes contribute nothing.
        {u"NEAR()"_qs, QString()},
        {u"NEAR( , 5)"_qs, QString()},
        {u"\"\""_qs, QString()},
        {u"\" \t \""_qs, QString()},
        {u"NEAR() \"\" attention"_qs, u"attention*"_qs},
        {u"... (!)"_qs, QString()},
        {QString(), QString()},
        // Keyword-shaped words are searched as words, not taken as operators.
        {u"(AND)"_qs, u"\"AND\"*"_qs},
        {u"rock OR, roll"_qs, u"rock* \"OR\"* roll*"_qs},
        {u"NOT."_qs, u"\"NOT\"*"_qs},
        {u"NEAR(rock AND roll)"_qs, u"NEAR(rock* \"AND\"* roll*)"_qs},
        {u"near(not or, 3)"_qs, u"NEAR(\"not\"* \"or\"*, 3)"_qs},
        // Only ASCII digits make a NEAR distance; others are searched as terms.
        {u"NEAR(graph neural, \u0663)"_qs, u"NEAR(graph* neural* \u0663*)"_qs},
        {u"NEAR(graph neural, \uFF15)"_qs, u"NEAR(graph* neural* \uFF15*)"_qs},
        // Two operators in a row: the last one typed counts.
        {u"attention AND NOT transformer"_qs, u"attention* NOT transformer*"_qs},
        {u"attention OR OR transformer"_qs, u"attention* OR transformer*"_qs},
    };
    for (const Case &c : cases) {
        // All rows share this one assertion, so the input is printed to show which row failed.
        EXPECT_EQ(matchquery::buildMatchQuery(c.input), c.expected) << c.input.toStdString();
    }
}

TEST(MatchQueryTest, NearGroupAndTokenRules)
{
    using namespace matchquery;
    EXPECT_EQ(buildNearGroup(u"a b, 2"_qs), u"NEAR(a* b*, 2)"_qs);
    // The distance is what follows the last comma: 3 here. The earlier 2 is then an ordinary term
    // and gets its star.
    EXPECT_EQ(buildNearGroup(u"a, 2, 3"_qs), u"NEAR(a* 2*, 3)"_qs);
    // When no token survives, the whole group goes, distance included; an empty NEAR would be a
    // syntax error in FTS5.
    EXPECT_EQ(buildNearGroup(u" \"\" , 4"_qs), std::nullopt);
    EXPECT_EQ(buildNearToken(u"\"a b\""_qs), u"\"a b\""_qs);
    EXPECT_EQ(buildNearToken(u"\" \""_qs), std::nullopt);
    // A quote without a partner does not open a phrase. It is dropped and the rest is treated as a
    // plain word, star included.
    EXPECT_EQ(buildNearToken(u"\"a"_qs), u"a*"_qs);
    EXPECT_EQ(buildWordTerm(u"--"_qs), std::nullopt);
    // These emoji take two UTF-16 units each. At the edges both units have to go together, since
    // dropping one would leave half a surrogate pair; between letters, as in the next check, the
    // emoji stays and forces quotes.
    EXPECT_EQ(buildWordTerm(u"\U0001F600x\U0001F600"_qs), u"x*"_qs);
    EXPECT_EQ(buildWordTerm(u"x\U0001F600y"_qs), u"\"x\U0001F600y\"*"_qs);
}

namespace {

// The probe is returned as a temporary built directly in the caller's variable, so it needs no
// copy or move of the database it holds. The rows mix scripts and an emoji, but the tests look at
// rejection, not at what matched.
quarrylume::testing::Fts5Probe sampleProbe()
{
    return quarrylume::testing::Fts5Probe(
        {{u"attention is all you need and more"_qs, 1}, {u"注意力 внимание 😀 self-attention"_qs, 2}});
}

} // namespace

TEST(MatchQueryTest, HostileInputGivesNothingOrAnExpressionFts5Accepts)
{
    // These inputs carry no expected output. The claim is just that the builder returns nothing or
    // something FTS5 can parse, so a new input can be added without working out its translation.
    const QStringList inputs = {
        // Quotes
        u"\"unbalanced"_qs, u"unbalanced\""_qs, u"\"a\" \"b"_qs, u"\"\"\""_qs, u"\u201Ccurly"_qs, u"\u201D"_qs,
        u"a\"b\"c"_qs, u"\"a\"\"b\""_qs, u"\"NEAR(a b)\""_qs, u"\"*\""_qs, u"\"AND\""_qs,
        // Operators
        u"AND"_qs, u"OR"_qs, u"NOT"_qs, u"and or not"_qs, u"a AND"_qs, u"a AND OR b"_qs, u"a AND NOT b"_qs,
        u"a NOT NOT b"_qs, u"a OR OR OR b"_qs, u"a NOT"_qs, u"AND NOT"_qs, u"NOT AND a"_qs, u"a OR NEAR(b) AND"_qs,
        u"(AND) (OR) (NOT)"_qs, u"AND. OR! NOT?"_qs, u"a (AND) b"_qs,
        // NEAR groups
        u"NEAR("_qs, u"NEAR()"_qs, u"NEAR)"_qs, u"NEAR(,)"_qs, u"NEAR(, 5)"_qs, u"NEAR(a, 5"_qs,
        u"NEAR(a b, 5)) )"_qs, u"NEAR(AND OR NOT)"_qs, u"NEAR(\"unbalanced)"_qs, u"near(a near(b c))"_qs,
        u"NEAR NEAR(a)"_qs, u"NEAR(a b, 99999999999999999999)"_qs, u"NEAR(a b, -1)"_qs, u"NEAR(a b, 0)"_qs,
        u"NEAR(a b, \uFF15)"_qs, u"NEAR(a b, \u0663)"_qs, u"NEAR(a b, 5 6)"_qs, u"NEAR(a,b,c)"_qs, u"NEAR(*)"_qs,
        u"NEAR(a) NEAR(b)"_qs, u"NEAR(\"\" \"\")"_qs, u"NEAR(\n a \n, \n 3 \n)"_qs,
        // Punctuation
        u"!@#$%^&*()"_qs, u"***"_qs, u"*"_qs, u"a*b"_qs, u"a:b"_qs, u"content: a"_qs, u"content:a"_qs, u"^a"_qs,
        u"+a -b"_qs, u"a - b"_qs, u"'"_qs, u"--"_qs, u"..."_qs, u"("_qs, u")"_qs, u"a(b)c"_qs, u"{}[]<>"_qs,
        u"\\"_qs, u"a\tb\nc\r\nd"_qs, u"a,b;c"_qs, u"_"_qs, u"__init__"_qs, u"a_"_qs, u"C++ C#"_qs, u"x = y"_qs,
        // Scripts and marks
        u"注意力机制"_qs, u"внимание AND трансформер"_qs, u"العربية"_qs, u"עברית"_qs, u"हिन्दी"_qs,
        u"e\u0301t\u0301e\u0301"_qs, u"\u0301"_qs, u"\u0301\u0302 \u0301a"_qs, u"\uFF21\uFF2E\uFF24"_qs,
        u"stra\u00DFe"_qs, u"\u0130stanbul"_qs, u"\u01C5"_qs, u"\U0001D400\U0001D401"_qs, u"\u0663\u0664"_qs,
        u"\u00A0a\u3000b\u2009"_qs, u"\u200Bzero\u200Bwidth"_qs, u"\uFEFFbom"_qs,
        // Emoji
        u"\U0001F600"_qs, u"a\U0001F600b"_qs, u"\u2764\uFE0F"_qs, u"1\uFE0F\u20E3"_qs, u"\U0001F44D\U0001F3FD"_qs,
        u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_qs, u"\U0001F1E9\U0001F1EA"_qs, u"\uFE0F"_qs,
        // Broken UTF-16
        QString(QChar(0xD800)) + u"abc"_qs, u"abc"_qs + QChar(0xDC00), u"a"_qs + QChar(0xDFFF) + u"b"_qs,
        // Very long
        u"attention "_qs.repeated(5000), u"a AND "_qs.repeated(2000), u"x NOT "_qs.repeated(1000),
        u"y OR "_qs.repeated(2000), QString(100000, u'a'), u"\""_qs + u"word "_qs.repeated(10000) + u"\""_qs,
        u"NEAR("_qs + u"w "_qs.repeated(2000) + u", 3)"_qs, u"(("_qs.repeated(5000), u"\"\""_qs.repeated(5000),
    };

    // One probe serves the whole list. Matched row ids pile up in its temporary table, which does
    // no harm because nothing reads them back.
    auto fts5 = sampleProbe();
    for (const QString &input : inputs) {
        const QString expression = matchquery::buildMatchQuery(input);
        // The space after NOT matters: a term such as NOTE* is still sent to FTS5, and so is the
        // quoted word "NOT"*, which begins with a quote.
        if (expression.isEmpty() || expression.startsWith(u"NOT "))
            continue; // nothing to search, or the leading NOT FTS5 is known to reject
        const std::optional<QString> rejection = fts5.rejection(expression);
        // Inputs run up to 100000 characters, so both texts are cut to keep a failure readable.
        EXPECT_FALSE(rejection) << "input: " << input.left(80).toStdString()
                                << "\nexpression: " << expression.left(200).toStdString()
                                << "\nFTS5: " << rejection.value_or(QString()).toStdString();
    }
}

TEST(MatchQueryTest, LeadingNotIsTheKnownRejection)
{
    // NOT takes two operands in FTS5, so it fails with nothing on its left and works between two
    // terms. Should the first check ever fail, the skip in the test above has lost its reason.
    auto fts5 = sampleProbe();
    EXPECT_TRUE(fts5.rejection(matchquery::buildMatchQuery(u"NOT attention"_qs)));
    EXPECT_FALSE(fts5.rejection(matchquery::buildMatchQuery(u"attention NOT need"_qs)));
}
