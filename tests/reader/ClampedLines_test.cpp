#include "reader/ClampedLines.h"

#include <QApplication>
#include <QFontMetrics>

#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

constexpr QChar ELLIPSIS(0x2026);

TEST(ClampedLines, WrapsBreaksAndElidesTheLastLine)
{
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("alpha beta gamma")) + 2;
    const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");

    EXPECT_TRUE(clampedLines({}, font, width, 3).isEmpty());
    EXPECT_TRUE(clampedLines(words, font, 0, 3).isEmpty());
    EXPECT_EQ(clampedLines(QStringLiteral("alpha beta"), font, width, 1), QStringList({"alpha beta"}));

    // Unlimited: every word shows once, no line ends in a blank or an ellipsis.
    const QStringList all = clampedLines(words, font, width, 0);
    ASSERT_GT(all.size(), 2);
    EXPECT_EQ(all.join(QLatin1Char(' ')), words);
    for (const QString &line : all) {
        EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        EXPECT_FALSE(line.endsWith(QLatin1Char(' ')) || line.endsWith(ELLIPSIS)) << line.toStdString();
    }

    // Clamped: the lines before the last are as unlimited, the last takes the rest, elided.
    const QStringList two = clampedLines(words, font, width, 2);
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.first(), all.first());
    EXPECT_TRUE(two.last().endsWith(ELLIPSIS)) << two.last().toStdString();
    EXPECT_TRUE(two.last().startsWith(all.at(1).left(3))) << two.last().toStdString();
    EXPECT_LE(metrics.horizontalAdvance(two.last()), width);

    // A line break stays a break; text left over after one still shows the ellipsis.
    EXPECT_EQ(clampedLines(QStringLiteral("alpha\nbeta"), font, width, 0), QStringList({"alpha", "beta"}));
    EXPECT_EQ(clampedLines(QStringLiteral("alpha\nbeta"), font, width, 1), QStringList({QStringLiteral("alpha beta") + ELLIPSIS}));

    // A word wider than the line is broken inside.
    const QString longWord(40, QLatin1Char('m'));
    const QStringList broken = clampedLines(longWord, font, width, 0);
    ASSERT_GT(broken.size(), 1);
    EXPECT_EQ(broken.join(QString()), longWord);
}

} // namespace
} // namespace quarrylume::testing
