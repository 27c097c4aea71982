/*
 * Checks trimming, classification of code points, canonical equality, ordering and localized
 * search. The first three tests hold literal inputs against written-out answers. The last one uses
 * a second implementation as its measure: searchedOnce builds a collator and a search for a single
 * pair of strings, and a LocalizedFinder made once per needle has to agree with it on every
 * haystack. searchedOnce reads the default QLocale, so a DefaultLocale object has to be alive
 * around both sides of that comparison.
 */
#include "model/TextRules.h"

#include "support/DefaultLocale.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <unicode/coll.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>

#include <memory>
#include <random>

using namespace quarrylume;
using quarrylume::testing::DefaultLocale;

TEST(TextRulesTest, TrimsOnlySpaceSeparatorsAndTabs)
{
    // The no-break, ideographic and thin spaces are space separators in Unicode and go; a line
    // feed is a control character and stays. QString's == takes null and empty as equal, so the
    // all-blank case does not tell which of the two comes back.
    struct Case {
        QString input;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("  tag\t"), QStringLiteral("tag")},
        {QStringLiteral("\u00a0\u3000tag\u2009"), QStringLiteral("tag")},
        {QStringLiteral("\ntag\n"), QStringLiteral("\ntag\n")},
        {QStringLiteral(" \t "), QString()},
        {QStringLiteral(" a b "), QStringLiteral("a b")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text::trimmedSpacesAndTabs(c.input), c.expected) << c.input.toStdString();
}

TEST(TextRulesTest, AlphanumericPerCodePoint)
{
    EXPECT_TRUE(text::isAlphanumeric(U'a'));
    EXPECT_TRUE(text::isAlphanumeric(U'\u0301')); // combining mark
    EXPECT_TRUE(text::isAlphanumeric(U'\u0663')); // Arabic-Indic digit
    // Takes two UTF-16 units, so the rule has to see whole code points: unit by unit it would meet
    // surrogates, which are neither letters nor digits.
    EXPECT_TRUE(text::isAlphanumeric(U'\U0001D400')); // mathematical bold A, outside the BMP
    EXPECT_FALSE(text::isAlphanumeric(U'-'));
    EXPECT_FALSE(text::isAlphanumeric(U'_'));
    EXPECT_FALSE(text::isAlphanumeric(U'\U0001F600')); // emoji
}

TEST(TextRulesTest, CanonicalEqualityAndCharacters)
{
    EXPECT_TRUE(text::canonicallyEqual(QStringLiteral("\u00e9"), QStringLiteral("e\u0301")));
    // Strings that compare equal must hash alike, or a hash container would keep both spellings as
    // separate keys.
    EXPECT_EQ(text::canonicalHash(QStringLiteral("\u00e9")), text::canonicalHash(QStringLiteral("e\u0301")));
    EXPECT_FALSE(text::canonicallyEqual(QStringLiteral("a"), QStringLiteral("A")));
    // Counts characters as a reader sees them: the e and its combining accent are one, so two
    // characters take three UTF-16 units here.
    EXPECT_EQ(text::leadingCharacters(QStringLiteral("e\u0301xyz"), 2), QStringLiteral("e\u0301x"));
    EXPECT_EQ(text::leadingCharacters(QStringLiteral("\U0001F600ab"), 1), QStringLiteral("\U0001F600"));
    EXPECT_LT(text::compareCodePoints(QStringLiteral("Zeta"), QStringLiteral("alpha")), 0);
    // Plain UTF-16 order would say the opposite: the emoji begins with the surrogate D83D, which
    // is below FFFD.
    EXPECT_LT(text::compareCodePoints(QStringLiteral("\uFFFD"), QStringLiteral("\U0001F600")), 0);
    // By code point "Banana" would come first, as B is 0x42 and a is 0x61.
    EXPECT_LT(text::compareLocalizedCaseInsensitive(QStringLiteral("apple"), QStringLiteral("Banana")), 0);
    EXPECT_EQ(text::compareLocalizedCaseInsensitive(QStringLiteral("ABC"), QStringLiteral("abc")), 0);
    EXPECT_TRUE(text::localizedCaseInsensitiveContains(QStringLiteral("Neural Networks"), QStringLiteral("net")));
    // One character becomes two, so the result can be longer than the input.
    EXPECT_EQ(text::lowercased(QStringLiteral("DEEP \u0130")), QStringLiteral("deep i\u0307"));
}

namespace {

// Collation-based containment made afresh for every text, as ICU's own string
// search does it: what a finder made once must answer for every haystack.
bool searchedOnce(const QString &haystack, const QString &needle)
{
    // An empty needle is found nowhere, not even in an empty text, unlike with QString::contains.
    if (haystack.isEmpty() || needle.isEmpty())
        return false;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(QLocale().name().toUtf8().constData()), status));
    // Secondary strength compares base letters and accents but not case: "ne" is in "NEURAL",
    // while a plain e does not match an accented one.
    collator->setStrength(icu::Collator::SECONDARY);
    const icu::UnicodeString pattern(reinterpret_cast<const UChar *>(needle.utf16()), int32_t(needle.size()));
    const icu::UnicodeString target(reinterpret_cast<const UChar *>(haystack.utf16()), int32_t(haystack.size()));
    // The search does not adopt the collator, so the unique_ptr has to outlive it.
    icu::StringSearch search(pattern, target, static_cast<icu::RuleBasedCollator *>(collator.get()), nullptr, status);
    return U_SUCCESS(status) && search.first(status) != USEARCH_DONE && U_SUCCESS(status);
}

} // namespace

TEST(TextRulesTest, AFinderMadeOnceAnswersLikeASearchMadePerText)
{
    QStringList texts = {QStringLiteral("Neural Networks"), QStringLiteral("NEURAL"), QString(),
                         QStringLiteral("n\u00e9ural"), QStringLiteral("ne\u0301ural"), QStringLiteral("\uff2e\uff25"),
                         QStringLiteral("chata"), QStringLiteral("Chaos"), QStringLiteral("x-ne.pdf"),
                         QStringLiteral("\U0001D40Dne"), QStringLiteral("tab\tne"), QStringLiteral("aa \u00e5")};
    QStringList needles = {QStringLiteral("ne"), QStringLiteral("NE"), QStringLiteral("\u00e9"), QStringLiteral("c"),
                           QStringLiteral("-n"), QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\u00e5"),
                           // Nothing to the collator (the punctuation only where it is ignored).
                           QStringLiteral("\u00ad"), QStringLiteral("\u200b"), QStringLiteral("\u00ad\u200b-")};
    texts.append({QStringLiteral("soft\u00adhyphen"), QStringLiteral("zero\u200bwidth"), QStringLiteral("\u00ad")});
    // Every printable ASCII character against every other, and short random
    // ASCII texts: where a finder may take the quick ASCII road.
    for (char16_t c = 0x20; c <= 0x7E; ++c) {
        texts.append(QString(QChar(c)) + QStringLiteral("x"));
        needles.append(QString(QChar(c)));
    }
    std::mt19937 random(17);
    std::uniform_int_distribution<int> ascii(0x20, 0x7E);
    for (int i = 0; i < 200; ++i) {
        QString text;
        // Lengths run from 1 to 12 and start over: i = 11 gives 12 characters, i = 12 gives one.
        for (int length = 1 + i % 12; length > 0; --length)
            text.append(QChar(char16_t(ascii(random))));
        texts.append(text);
    }

    for (const QString &locale :
         {QStringLiteral("en_US"), QStringLiteral("cs_CZ"), QStringLiteral("da_DK"), QStringLiteral("th_TH")}) {
        const DefaultLocale in(locale);
        for (const QString &needle : needles) {
            // One finder goes through all texts, so anything a haystack left behind in it would
            // show in a later answer.
            text::LocalizedFinder finder(needle);
            for (const QString &haystack : texts)
                ASSERT_EQ(finder.isIn(haystack), searchedOnce(haystack, needle))
                    << locale.toStdString() << ": '" << needle.toStdString() << "' in '" << haystack.toStdString() << "'";
        }
    }
    // The tailorings count: in Czech "ch" is a letter of its own.
    const DefaultLocale czech(QStringLiteral("cs_CZ"));
    // The loop proves agreement alone; this fixes the answer itself, so both sides being wrong
    // together would be noticed.
    EXPECT_FALSE(text::LocalizedFinder(QStringLiteral("c")).isIn(QStringLiteral("chata")));
}
