#pragma once

#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quarrylume::testing {

// The widget shown at a size that fits a few rows of cards, once it is exposed.
template <typename Widget>
std::unique_ptr<Widget> shown(std::unique_ptr<Widget> widget)
{
    widget->resize(900, 700);
    widget->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    return widget;
}

} // namespace quarrylume::testing
