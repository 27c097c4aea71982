#include "model/TextRules.h"

#include <gtest/gtest.h>

using namespace quarrylume;

TEST(TextRulesTest, TrimsOnlySpaceSeparatorsAndTabs)
{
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
    EXPECT_TRUE(text::isAlphanumeric(U'\U0001D400')); // mathematical bold A, outside the BMP
    EXPECT_FALSE(text::isAlphanumeric(U'-'));
    EXPECT_FALSE(text::isAlphanumeric(U'_'));
    EXPECT_FALSE(text::isAlphanumeric(U'\U0001F600')); // emoji
}

TEST(TextRulesTest, CanonicalEqualityAndCharacters)
{
    EXPECT_TRUE(text::canonicallyEqual(QStringLiteral("\u00e9"), QStringLiteral("e\u0301")));
    EXPECT_EQ(text::canonicalHash(QStringLiteral("\u00e9")), text::canonicalHash(QStringLiteral("e\u0301")));
    EXPECT_FALSE(text::canonicallyEqual(QStringLiteral("a"), QStringLiteral("A")));
    EXPECT_EQ(text::leadingCharacters(QStringLiteral("e\u0301xyz"), 2), QStringLiteral("e\u0301x"));
    EXPECT_EQ(text::leadingCharacters(QStringLiteral("\U0001F600ab"), 1), QStringLiteral("\U0001F600"));
    EXPECT_LT(text::compareCodePoints(QStringLiteral("Zeta"), QStringLiteral("alpha")), 0);
    EXPECT_LT(text::compareCodePoints(QStringLiteral("\uFFFD"), QStringLiteral("\U0001F600")), 0);
    EXPECT_LT(text::compareLocalizedCaseInsensitive(QStringLiteral("apple"), QStringLiteral("Banana")), 0);
    EXPECT_EQ(text::compareLocalizedCaseInsensitive(QStringLiteral("ABC"), QStringLiteral("abc")), 0);
    EXPECT_TRUE(text::localizedCaseInsensitiveContains(QStringLiteral("Neural Networks"), QStringLiteral("net")));
    EXPECT_EQ(text::lowercased(QStringLiteral("DEEP \u0130")), QStringLiteral("deep i\u0307"));
}
