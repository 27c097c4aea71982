/*
 * Checks how the view model turns typed text into full-text searches. Text passed to search waits
 * for a pause before a query starts, and blank text resets the search at once, while performSearch
 * starts without the pause. Results, search mode, the loading flag and the error message are then
 * compared with the number of full-text statements in the log. Holding a database turn keeps one
 * search unfinished while a newer search or a reset overtakes it, which shows that late answers
 * are dropped.
 */
#include "LibraryFixture.h"

#include "library/ParsedQuery.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

// Marks a full-text query in the statement log, so its count tells how many searches reached the
// database.
const QString FTS_SEARCH = QStringLiteral("fts_papers MATCH");

class LibrarySearchTest : public LibraryFixture {
protected:
    // Two papers with no word in common, so a search for zebra or quantum has exactly one hit. The
    // log is cleared last to keep these inserts out of the counts.
    LibrarySearchTest()
    {
        store({.id = "zebra", .title = "Stripes", .filepath = "/p/zebra.pdf"});
        store({.id = "quantum", .title = "Quantum Fields", .filepath = "/p/quantum.pdf"});
        storeText("zebra", "the zebra has stripes");
        storeText("quantum", "quantum fields and particles");
        log.clear();
    }

    // Searches and waits for the results to arrive.
    void searchAndWait(LibraryViewModel &vm, const QString &text)
    {
        vm.search(text);
        // Needs a text with hits and a view model whose results are still empty. During the pause
        // isLoading is false, so results left from an earlier search would end the wait at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.searchResults().isEmpty() && !vm.isLoading(); }, 5000));
    }
};

TEST_F(LibrarySearchTest, QuickKeystrokesGiveOneSearchForTheLastTextAfterThePause)
{
    const auto vm = makeViewModel();
    QElapsedTimer sinceLastKeystroke;
    qint64 startedAfter = -1;
    // Records the first time loading begins and ignores later ones; -1 means it has not begun yet.
    QObject::connect(vm.get(), &LibraryViewModel::isLoadingChanged, [&] {
        if (vm->isLoading() && startedAfter < 0)
            startedAfter = sinceLastKeystroke.elapsed();
    });
    vm->search("quantum");
    QCoreApplication::processEvents();
    vm->search("quant");
    QCoreApplication::processEvents();
    // Started just before the last keystroke, so the measured time can come out slightly longer
    // than the pause but not shorter.
    sinceLastKeystroke.start();
    vm->search("zebra");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->searchResults().isEmpty(); }, 5000));
    settle();
    EXPECT_EQ(log.count(FTS_SEARCH), 1);
    EXPECT_EQ(idsOf(vm->searchResults()), QStringList({"zebra"}));
    EXPECT_GE(startedAfter, LibraryViewModel::SEARCH_DEBOUNCE.count());
    EXPECT_TRUE(vm->isSearching());
    EXPECT_FALSE(vm->isLoading());
}

TEST_F(LibrarySearchTest, QueryOfOnlyFiltersLeavesSearchMode)
{
    const auto vm = makeViewModel();
    // The title filter picks from the loaded list, so without this load there would be nothing to
    // show once search mode ends.
    finish(vm->loadPapers());
    searchAndWait(*vm, "zebra");
    ASSERT_TRUE(vm->isSearching());

    vm->setQueryText("title:quantum");
    // Parsing title:quantum leaves the full text empty and puts the word in the title filter. The
    // search therefore receives empty text and acts as a reset.
    vm->search(ParsedQuery::parse(vm->queryText()).fullText);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isSearching(); }, 5000));
    EXPECT_TRUE(vm->searchResults().isEmpty());
    EXPECT_FALSE(vm->isLoading());
    // The filter value is lower case and only part of the title Quantum Fields, so matching
    // ignores case and accepts a part.
    EXPECT_EQ(idsOf(vm->filteredPapers()), QStringList({"quantum"}));
    EXPECT_EQ(vm->visiblePaperIds(), QStringList({"quantum"}));
}

TEST_F(LibrarySearchTest, SpacesAndTabsResetInsteadOfSearching)
{
    const auto vm = makeViewModel();
    searchAndWait(*vm, "zebra");
    log.clear();
    vm->search(" \t\u00A0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isSearching() && vm->searchResults().isEmpty(); }, 5000));
    // Outlasts the pause by 100 ms. Checking the log earlier would prove nothing, since a search
    // still waiting has not run its statement yet.
    QTest::qWait(LibraryViewModel::SEARCH_DEBOUNCE.count() + 100);
    EXPECT_EQ(log.count(FTS_SEARCH), 0);
}

TEST_F(LibrarySearchTest, ResetCancelsASearchStillWaiting)
{
    const auto vm = makeViewModel();
    vm->search("zebra");
    // No event loop runs between the two calls, so the first search is still waiting when the
    // reset arrives.
    vm->search("");
    QTest::qWait(LibraryViewModel::SEARCH_DEBOUNCE.count() + 100);
    settle();
    EXPECT_EQ(log.count(FTS_SEARCH), 0);
    EXPECT_FALSE(vm->isSearching());
    EXPECT_TRUE(vm->searchResults().isEmpty());
}

TEST_F(LibrarySearchTest, FailedSearchKeepsTheOldResultsAndSearchMode)
{
    const auto vm = makeViewModel();
    searchAndWait(*vm, "zebra");
    const QList<SearchResult> before = vm->searchResults();
    breakPapersTable();
    QString expected;
    // Runs the same failing search directly to learn the error text, so the test does not depend
    // on the wording of the database. The check after it makes sure that the call really threw.
    try {
        searchService.search("quantum");
    } catch (const Error &error) {
        expected = error.description();
    }
    ASSERT_FALSE(expected.isEmpty());

    vm->search("quantum");
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->errorMessage().has_value(); }, 5000));
    EXPECT_EQ(vm->errorMessage(), expected);
    EXPECT_FALSE(vm->isLoading());
    EXPECT_TRUE(vm->isSearching());
    EXPECT_EQ(vm->searchResults(), before);
}

// In these, a held database turn keeps the older search at its paper read
// (its full-text statement runs beside the executor) while the newer search,
// which has no hits and so reads no papers, or the reset, goes on to its end.
TEST_F(LibrarySearchTest, ALateOlderSearchNeverReplacesTheNewerAnswer)
{
    const auto vm = makeViewModel();
    ::testing::internal::CaptureStdout();
    db.inOneTurn([&](const DatabaseTurn &) {
        vm->performSearch("zebra");
        vm->performSearch("nowhere");
        // Waiting inside the held turn proves that the newer search finishes while the older one
        // is still stuck. The older one is released when the lambda returns, and settle then gives
        // its answer time to arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isLoading(); }, 5000));
    });
    settle();
    // A dropped answer must leave no trace, neither printed output nor an error message.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(vm->searchResults().isEmpty());
    EXPECT_TRUE(vm->isSearching());
    EXPECT_FALSE(vm->isLoading());
    EXPECT_EQ(vm->errorMessage(), std::nullopt);
}

TEST_F(LibrarySearchTest, AResetDropsTheAnswerOfASearchUnderWay)
{
    const auto vm = makeViewModel();
    // Gives the reset old results to clear, so the empty list checked below is not just the
    // initial state.
    searchAndWait(*vm, "quantum");
    ::testing::internal::CaptureStdout();
    db.inOneTurn([&](const DatabaseTurn &) {
        vm->performSearch("zebra");
        EXPECT_TRUE(vm->isLoading());
        // The reset takes effect before search returns, while the zebra search is still under way.
        vm->search("");
        EXPECT_FALSE(vm->isSearching());
        EXPECT_TRUE(vm->searchResults().isEmpty());
    });
    settle();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(vm->searchResults().isEmpty());
    EXPECT_FALSE(vm->isSearching());
    EXPECT_FALSE(vm->isLoading());
    EXPECT_EQ(vm->errorMessage(), std::nullopt);
}

TEST_F(LibrarySearchTest, ViewModelDestroyedDuringThePauseNeverSearches)
{
    auto vm = makeViewModel();
    vm->search("zebra");
    // Destroyed while the search still waits. The wait below runs past the pause, so a timer that
    // survived the view model would show up as a statement in the log.
    vm.reset();
    QTest::qWait(LibraryViewModel::SEARCH_DEBOUNCE.count() + 100);
    settle();
    EXPECT_EQ(log.count(FTS_SEARCH), 0);
}

} // namespace
} // namespace quarrylume::testing
