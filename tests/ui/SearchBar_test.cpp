/*
 * Drives the search bar with key and mouse events in an active window and checks that the field,
 * the view model's query text and the focus state stay in step. Text travels both ways: typing
 * reaches the view model, and a query set there shows up in the field. A second line edit gives
 * the focus another place to be.
 */
#include "UiTesting.h"

#include "ui/SearchBar.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

namespace quarrylume::testing {
namespace {

class SearchBarTest : public UiLibraryTest {
protected:
    SearchBarTest()
    {
        // Member initialisers run before this body, so both widgets already exist when the layout
        // takes them.
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        layout->addWidget(elsewhere);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window. EXPECT is used because the fatal ASSERT macros
        // return from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    SearchBar *bar = new SearchBar(*vm, &window);
    QLineEdit *elsewhere = new QLineEdit(&window);
};

TEST_F(SearchBarTest, FieldAndQueryTextFollowEachOther)
{
    EXPECT_EQ(bar->field()->placeholderText(), "Search text, or filter with author: title: filename: year:");
    EXPECT_FALSE(bar->clearButton()->isVisibleTo(bar));
    QTest::keyClicks(bar->field(), "year:2020 quantum");
    EXPECT_EQ(vm->queryText(), "year:2020 quantum");
    EXPECT_TRUE(bar->clearButton()->isVisibleTo(bar));

    vm->setQueryText(QStringLiteral("title:Beta"));
    EXPECT_EQ(bar->field()->text(), "title:Beta");
    vm->setQueryText(QString());
    EXPECT_TRUE(bar->field()->text().isEmpty());
    EXPECT_FALSE(bar->clearButton()->isVisibleTo(bar));
}

TEST_F(SearchBarTest, ASpaceShowsTheClearButtonWhichEmptiesTheField)
{
    QTest::keyClick(bar->field(), Qt::Key_Space);
    EXPECT_EQ(vm->queryText(), " ");
    ASSERT_TRUE(bar->clearButton()->isVisibleTo(bar));
    QTest::mouseClick(bar->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(vm->queryText().isEmpty());
    EXPECT_TRUE(bar->field()->text().isEmpty());
    EXPECT_FALSE(bar->clearButton()->isVisibleTo(bar));
}

TEST_F(SearchBarTest, ReturnStartsNoSearch)
{
    vm->setQueryText(QStringLiteral("alpha"));
    QSignalSpy searching(vm.get(), &LibraryViewModel::isSearchingChanged);
    QSignalSpy query(vm.get(), &LibraryViewModel::queryTextChanged);
    // The spies and the cleared log come after the text is set, so only what follows counts.
    log.clear();
    bar->setFocused(true);
    QTest::keyClick(bar->field(), Qt::Key_Return);
    // Waits 100 ms past the debounce, so that a delayed search would have started by the time of
    // the checks.
    QTest::qWait(int(LibraryViewModel::SEARCH_DEBOUNCE.count()) + 100);
    settle();
    EXPECT_TRUE(searching.isEmpty());
    EXPECT_TRUE(query.isEmpty());
    EXPECT_TRUE(log.statements().isEmpty());
}

TEST_F(SearchBarTest, FocusRequestsAndTheFocusFlag)
{
    elsewhere->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }, 5000));
    QSignalSpy focus(bar, &SearchBar::focusedChanged);

    vm->setSearchFocusRequest(vm->searchFocusRequest() + 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isFocused(); }, 5000));
    EXPECT_TRUE(bar->field()->hasFocus());
    ASSERT_FALSE(focus.isEmpty());
    EXPECT_TRUE(focus.last().at(0).toBool());

    bar->setFocused(false);
    EXPECT_FALSE(bar->isFocused());
    EXPECT_FALSE(focus.last().at(0).toBool());
}

} // namespace
} // namespace quarrylume::testing
