/*
 * Checks that the chip's remove button only emits a request, that its name is shown as plain text,
 * and that its size hint is its content plus fixed padding.
 */
#include "ui/TagChip.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

TEST(TagChip, RemoveButtonAsksOnceAndChangesNothing)
{
    TagChip chip(QStringLiteral("ml"));
    chip.show();
    QSignalSpy removals(&chip, &TagChip::removeRequested);
    QTest::mouseClick(chip.removeButton(), Qt::LeftButton);
    EXPECT_EQ(removals.count(), 1);
    EXPECT_EQ(chip.label(), QStringLiteral("ml"));
    EXPECT_TRUE(chip.isVisible());
}

TEST(TagChip, ShowsTheNameVerbatim)
{
    // Under QLabel's automatic format detection this would render as bold, so the chip has to set
    // Qt::PlainText itself.
    const QString name = QStringLiteral("<b>R&D</b>");
    TagChip chip(name);
    const QLabel *label = chip.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), name);
}

TEST(TagChip, IsItsContentWithPadding)
{
    TagChip chip(QStringLiteral("statistics"));
    const QLabel *label = chip.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    const QSize hint = chip.sizeHint();
    // 8 left, 4 between label and button, 8 right: 20 pixels beyond the two widths.
    EXPECT_EQ(hint.width(), 8 + label->sizeHint().width() + 4 + chip.removeButton()->width() + 8);
    EXPECT_EQ(hint.height(), 4 + std::max(label->sizeHint().height(), chip.removeButton()->height()) + 4);
}

} // namespace
} // namespace quarrylume::testing
