/*
 * Checks the view model's starting state, its change signals, its sorting, and how it loads papers
 * and tags from a real database in a temporary folder. The statement log and the recording search
 * index reveal what work a call caused, or that it caused none. Loads run on pool threads and
 * answer through the event loop, so tests either wait for a task with finish() or start it inside
 * db.inOneTurn(), which holds the database back and fixes the order in which overlapping loads
 * end. settle() gives late answers time to arrive before a test asserts that nothing more
 * happened.
 */
#include "LibraryFixture.h"

#include "library/SidebarItem.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

using Kind = SidebarItem::Kind;

// The path is derived from the id, so papers with different ids also have different paths.
Paper paper(const QString &id, const QString &title, const QString &authors = {})
{
    Paper p;
    p.id = id;
    p.title = title;
    p.authors = authors;
    p.filepath = QStringLiteral("/papers/") + id + QStringLiteral(".pdf");
    return p;
}

class LibraryViewModelTest : public LibraryFixture {};

TEST_F(LibraryViewModelTest, StartsEmptyOnAllPapersAndTouchesNothing)
{
    // Drops whatever was recorded so far, so the log shows just what creating the view model
    // causes.
    log.clear();
    const auto vm = makeViewModel();
    // Spins the event loop so that work posted by the constructor would show up in the checks
    // below.
    QTest::qWait(10);
    EXPECT_TRUE(vm->papers().isEmpty());
    EXPECT_TRUE(vm->searchResults().isEmpty());
    EXPECT_FALSE(vm->selectedPaper());
    EXPECT_EQ(vm->queryText(), QString());
    EXPECT_FALSE(vm->isSearching());
    EXPECT_FALSE(vm->isLoading());
    EXPECT_EQ(vm->currentSidebarItem(), SidebarItem::all());
    EXPECT_TRUE(vm->allTags().isEmpty());
    // The message is an optional: this checks that it is absent, which is not the same as an empty
    // text.
    EXPECT_FALSE(vm->errorMessage());
    EXPECT_FALSE(vm->isImporting());
    EXPECT_FALSE(vm->lastImportResult());
    EXPECT_FALSE(vm->confirmDeletePaper());
    EXPECT_FALSE(vm->trashTargeted());
    EXPECT_EQ(vm->importProgress(), 0.0);
    EXPECT_EQ(vm->importStatus(), QString());
    EXPECT_EQ(vm->importingCount(), 0);
    EXPECT_EQ(vm->importingTotal(), 0);
    EXPECT_FALSE(vm->isCancellingImport());
    EXPECT_FALSE(vm->scrollToId());
    EXPECT_EQ(vm->importTimeEstimate(), QString());
    EXPECT_TRUE(vm->bookmarks().isEmpty());
    EXPECT_EQ(vm->searchFocusRequest(), 0);
    EXPECT_TRUE(vm->discoveredPDFs().isEmpty());
    EXPECT_FALSE(vm->showImportPicker());
    EXPECT_FALSE(vm->isRetagging());
    EXPECT_EQ(vm->retagProgress(), 0.0);
    EXPECT_EQ(vm->retagCount(), 0);
    EXPECT_EQ(vm->retagTotal(), 0);
    EXPECT_FALSE(vm->retagResult());
    EXPECT_TRUE(log.statements().isEmpty());
    EXPECT_TRUE(mirror.calls().isEmpty());
}

TEST_F(LibraryViewModelTest, EqualValuesDoNotNotifyButImportResultsAlwaysDo)
{
    const auto vm = makeViewModel();
    QSignalSpy loading(vm.get(), &LibraryViewModel::isLoadingChanged);
    vm->setIsLoading(true);
    vm->setIsLoading(true);
    EXPECT_EQ(loading.count(), 1);

    QSignalSpy papers(vm.get(), &LibraryViewModel::papersChanged);
    // The second call passes an equal list, so papersChanged fires for the first call alone.
    const QList<Paper> list{paper("a", "A"), paper("b", "B")};
    vm->setPapers(list);
    vm->setPapers(list);
    EXPECT_EQ(papers.count(), 1);

    // Texts compare by canonical equivalence.
    QSignalSpy query(vm.get(), &LibraryViewModel::queryTextChanged);
    vm->setQueryText(u"caf\u00E9"_qs);
    vm->setQueryText(u"cafe\u0301"_qs);
    EXPECT_EQ(query.count(), 1);

    QSignalSpy error(vm.get(), &LibraryViewModel::errorMessageChanged);
    vm->setErrorMessage(QString());
    vm->setErrorMessage(QString());
    vm->setErrorMessage(std::nullopt);
    EXPECT_EQ(error.count(), 2); // absent -> empty text -> absent

    QSignalSpy item(vm.get(), &LibraryViewModel::currentSidebarItemChanged);
    vm->setCurrentSidebarItem(SidebarItem::tag("Physics"));
    vm->setCurrentSidebarItem(SidebarItem::tag("Physics"));
    // Tag names differ by case, so "physics" is a new selection. Of the three calls, the first and
    // the third notify.
    vm->setCurrentSidebarItem(SidebarItem::tag("physics"));
    EXPECT_EQ(item.count(), 2);

    QSignalSpy selected(vm.get(), &LibraryViewModel::selectedPaperChanged);
    Paper chosen = paper("a", "A");
    vm->setSelectedPaper(chosen);
    vm->setSelectedPaper(chosen);
    // Changing just the tags makes the paper unequal, although its id is the same. Comparing ids
    // alone would leave a selected paper's new tags unannounced.
    chosen.tags.append("New");
    vm->setSelectedPaper(chosen);
    EXPECT_EQ(selected.count(), 2);

    QSignalSpy progress(vm.get(), &LibraryViewModel::importProgressChanged);
    vm->setImportProgress(0.5);
    vm->setImportProgress(0.5);
    EXPECT_EQ(progress.count(), 1);

    QSignalSpy result(vm.get(), &LibraryViewModel::lastImportResultChanged);
    const IndexFilesResponse response{.indexed = {"/a.pdf"}, .errors = {}};
    vm->setLastImportResult(response);
    // An equal response still notifies, so a second import with the same outcome is announced as
    // well.
    vm->setLastImportResult(response);
    EXPECT_EQ(result.count(), 2);
}

// Items that compare equal must also hash equal, or a hash container would keep two entries for
// one tag. The kind takes part in the comparison too: a tag with an empty name is not All Papers.
TEST(SidebarItemTest, EqualityAndHashFollowKindAndCanonicalName)
{
    EXPECT_EQ(SidebarItem(), SidebarItem::all());
    EXPECT_EQ(SidebarItem::tag(u"Caf\u00E9"_qs), SidebarItem::tag(u"Cafe\u0301"_qs));
    EXPECT_EQ(qHash(SidebarItem::tag(u"Caf\u00E9"_qs)), qHash(SidebarItem::tag(u"Cafe\u0301"_qs)));
    EXPECT_FALSE(SidebarItem::tag("ML") == SidebarItem::tag("ml"));
    EXPECT_FALSE(SidebarItem::tag("") == SidebarItem::all());
    EXPECT_FALSE(SidebarItem::currentlyReading() == SidebarItem::recentlyImported());
    // No value means that the item does not select papers by tag. Currently Reading does so
    // through a reserved tag name, while Recently Imported goes by date.
    EXPECT_EQ(LibraryViewModel::tagFor(SidebarItem::all()), std::nullopt);
    EXPECT_EQ(LibraryViewModel::tagFor(SidebarItem::recentlyImported()), std::nullopt);
    EXPECT_EQ(LibraryViewModel::tagFor(SidebarItem::currentlyReading()), QString("_currently_reading"));
    EXPECT_EQ(LibraryViewModel::tagFor(SidebarItem::tag("ML")), QString("ML"));
}

TEST_F(LibraryViewModelTest, SortsByTitleThenAuthorsStablyAndNotifiesOnce)
{
    const auto vm = makeViewModel();
    // Titles and authors compare without regard to case. "apple" therefore precedes "Banana", and
    // the four "Same" titles are ordered by authors: adams, Author, AUTHOR, Zed. "Author" and
    // "AUTHOR" are equal, so those two papers keep the order they were given in.
    vm->setPapers({
        paper("banana", "Banana"),
        paper("second-equal", "Same", "Author"),
        paper("by-zed", "Same", "Zed"),
        paper("apple", "apple"),
        paper("by-adams", "Same", "adams"),
        paper("third-equal", "same", "AUTHOR"),
    });
    QSignalSpy changed(vm.get(), &LibraryViewModel::papersChanged);
    vm->sortPapers();
    EXPECT_EQ(idsOf(vm->papers()),
              QStringList({"apple", "banana", "by-adams", "second-equal", "third-equal", "by-zed"}));
    EXPECT_EQ(changed.count(), 1);
    vm->sortPapers(); // already in order: an in-place change notifies all the same
    EXPECT_EQ(changed.count(), 2);
}

class LoadingTest : public LibraryFixture {
protected:
    // The titles make the store's order differ from the locale's: the store puts "Ärger" after
    // "Zoo", whereas the locale sorts it between "apple" and "Reading". The log is cleared so that
    // the inserts do not count as statements of a test.
    LoadingTest()
    {
        store({.id = "zoo", .title = "Zoo", .tags = {"Biology"}});
        store({.id = "umlaut", .title = u"\u00C4rger"_qs, .tags = {"Physics", "_currently_reading"}});
        store({.id = "apple", .title = "apple", .tags = {"Physics"}});
        store({.id = "reading", .title = "Reading", .tags = {"_currently_reading"}});
        log.clear();
    }
};

TEST_F(LoadingTest, AllPapersAreSortedMirroredInOneBatchAndReloadTags)
{
    const auto vm = makeViewModel();
    QSignalSpy loading(vm.get(), &LibraryViewModel::isLoadingChanged);
    finish(vm->loadPapers());
    // The store orders without locale rules; the list is re-sorted with them.
    EXPECT_EQ(idsOf(vm->papers()), QStringList({"apple", "umlaut", "reading", "zoo"}));
    // One signal when loading begins and one when it ends.
    EXPECT_EQ(loading.count(), 2);
    EXPECT_FALSE(vm->isLoading());
    EXPECT_FALSE(vm->errorMessage());
    // One batch for the whole library, in the store's order.
    EXPECT_EQ(mirroredBatches(), QList<QStringList>({{"apple", "reading", "zoo", "umlaut"}}));
    // The tag reload started by the load may still be running when the load's own task is done, so
    // it is awaited separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->allTags().isEmpty(); }, 5000));
    EXPECT_EQ(vm->allTags(), QStringList({"Biology", "Physics"}));
}

TEST_F(LoadingTest, EachSidebarItemLoadsItsOwnPapersWithoutMirroringOrTagReload)
{
    struct Case {
        SidebarItem item;
        QStringList ids;
    };
    const Case cases[] = {
        {SidebarItem::currentlyReading(), {"umlaut", "reading"}},
        {SidebarItem::tag("Physics"), {"apple", "umlaut"}},
        {SidebarItem::tag("physics"), {}},
        {SidebarItem::tag("Nothing"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item.tagName().toStdString());
        // A fresh view model for each case starts with an empty list, so papers from the previous
        // case cannot satisfy the check. The mirror is shared and has to stay empty through all of
        // them.
        const auto vm = makeViewModel();
        QSignalSpy tags(vm.get(), &LibraryViewModel::allTagsChanged);
        vm->setCurrentSidebarItem(c.item);
        finish(vm->refresh());
        // Without this wait, a tag reload that came late would escape the checks for zero signals
        // and calls.
        settle();
        EXPECT_EQ(idsOf(vm->papers()), c.ids);
        EXPECT_EQ(tags.count(), 0);
        EXPECT_TRUE(mirror.calls().isEmpty());
    }
}

TEST_F(LoadingTest, RecentlyImportedWithoutStoredDateIsEmptyWithoutAnyQuery)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers()); // something to replace
    ASSERT_FALSE(vm->papers().isEmpty());
    // Lets the tag reload of the first load finish; otherwise its statements could land in the log
    // after it is cleared.
    settle();
    log.clear();
    vm->setCurrentSidebarItem(SidebarItem::recentlyImported());
    finish(vm->refresh());
    EXPECT_TRUE(vm->papers().isEmpty());
    EXPECT_FALSE(vm->errorMessage());
    EXPECT_TRUE(log.statements().isEmpty()) << log.statements().join("\n").toStdString();
}

TEST_F(LoadingTest, RecentlyImportedIsNewestFirstAndNotResorted)
{
    // "at-start" is dated exactly at the stored import date and is still listed, so the bound is
    // inclusive. The four papers from the constructor, dated 2024-01-01, fall before it. By title
    // the order would be Aardvark, Middle, Zebra.
    store({.id = "new-z", .title = "Zebra", .dateIndexed = "2024-06-02T00:00:00Z"});
    store({.id = "new-a", .title = "Aardvark", .dateIndexed = "2024-06-01T12:00:00Z"});
    store({.id = "at-start", .title = "Middle", .dateIndexed = "2024-06-01T00:00:00Z"});
    // Written through the same settings file that the view model's services are given.
    LibrarySettings(settingsFile).setLastImportDate("2024-06-01T00:00:00Z");
    const auto vm = makeViewModel();
    QSignalSpy tags(vm.get(), &LibraryViewModel::allTagsChanged);
    vm->setCurrentSidebarItem(SidebarItem::recentlyImported());
    finish(vm->loadPapers(QStringLiteral("Physics"))); // the item decides, not the tag
    settle();
    EXPECT_EQ(idsOf(vm->papers()), QStringList({"new-z", "new-a", "at-start"}));
    EXPECT_EQ(tags.count(), 0);
    EXPECT_TRUE(mirror.calls().isEmpty());
}

TEST_F(LoadingTest, ItemCurrentWhenTheFetchReturnsDecidesSortingAndMirroring)
{
    store({.id = "new-z", .title = "Zebra", .dateIndexed = "2024-06-02T00:00:00Z"});
    store({.id = "new-a", .title = "Aardvark", .dateIndexed = "2024-06-01T12:00:00Z"});
    LibrarySettings(settingsFile).setLastImportDate("2024-06-01T00:00:00Z");
    const auto vm = makeViewModel();
    vm->setCurrentSidebarItem(SidebarItem::recentlyImported());
    // Holding the database turn keeps the fetch under way while the item changes.
    db.inOneTurn([&](const DatabaseTurn &) {
        vm->loadPapers();
        EXPECT_TRUE(vm->isLoading());
        vm->setCurrentSidebarItem(SidebarItem::all());
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isLoading(); }, 5000));
    EXPECT_EQ(idsOf(vm->papers()), QStringList({"new-a", "new-z"})); // sorted by title
    EXPECT_EQ(mirroredBatches(), QList<QStringList>({{"new-z", "new-a"}})); // the fetched list, as fetched
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->allTags().isEmpty(); }, 5000));
    // The reload that follows the selection change replaces it.
    finish(vm->refresh());
    // The constructor's four papers and the two stored here.
    EXPECT_EQ(vm->papers().size(), 6);
}

// Recently Imported without an import date answers without the database, so
// a held database turn keeps an All Papers load under way while it finishes.
TEST_F(LoadingTest, ALateOlderLoadNeverReplacesTheNewerList)
{
    const auto vm = makeViewModel();
    // The All Papers load waits for the database while the second load completes without it.
    // isLoading turns false even though the first is still under way, because the flag follows the
    // newest load.
    db.inOneTurn([&](const DatabaseTurn &) {
        vm->loadPapers();
        vm->setCurrentSidebarItem(SidebarItem::recentlyImported());
        vm->loadPapers();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isLoading(); }, 5000));
    });
    // The turn has ended, so the older load can now complete. Its answer must be dropped, leaving
    // the list empty.
    settle();
    EXPECT_TRUE(vm->papers().isEmpty());
    EXPECT_FALSE(vm->isLoading());
    EXPECT_TRUE(mirror.calls().isEmpty()); // nor the older load's mirroring
}

// The window's first load, then another sidebar item chosen at once: the
// first answer is dropped for the newer list, which does not reload the tags.
TEST_F(LoadingTest, TheTagsLoadWhenTheFirstLoadGivesWayToAnotherItem)
{
    for (const SidebarItem &item : {SidebarItem::currentlyReading(), SidebarItem::recentlyImported(),
                                    SidebarItem::tag("Physics")}) {
        SCOPED_TRACE(item.tagName().toStdString());
        const auto vm = makeViewModel();
        // These three calls run without returning to the event loop, so the first load's answer
        // cannot arrive before the item has changed.
        vm->loadPapers();
        vm->setCurrentSidebarItem(item);
        vm->refresh();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isLoading(); }, 5000));
        settle();
        // If the tag reload were dropped together with the first load's papers, the tag list would
        // stay empty for as long as another item is selected.
        EXPECT_EQ(vm->allTags(), QStringList({"Biology", "Physics"}));
    }

    // Of two overlapping tag reloads the newer one's answer stands.
    const auto vm = makeViewModel();
    vm->loadTags();
    // Created between the two reloads, so the second is sure to see three tags, while the first
    // may have read two.
    library.createTag("alpha");
    vm->loadTags();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->allTags().size() == 3; }, 5000));
    // Gives an older answer that is still pending the chance to arrive; it must not take "alpha"
    // away again.
    settle();
    EXPECT_EQ(vm->allTags(), QStringList({"Biology", "Physics", "alpha"}));
}

// The reverse of the previous overlap: the older load needs no database and ends first, while the
// newer one is held back. The older one's end must not clear isLoading.
TEST_F(LoadingTest, AnOlderLoadFinishingFirstLeavesTheNewerOneLoading)
{
    const auto vm = makeViewModel();
    vm->setCurrentSidebarItem(SidebarItem::recentlyImported());
    db.inOneTurn([&](const DatabaseTurn &) {
        vm->loadPapers();
        vm->setCurrentSidebarItem(SidebarItem::all());
        vm->loadPapers();
        // The older fetch is done once only the newer one still holds a thread.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pools.database().activeThreadCount() == 1; }, 5000));
        QTest::qWait(20); // its answer, already posted, arrives
        EXPECT_TRUE(vm->isLoading());
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isLoading(); }, 5000));
    EXPECT_EQ(vm->papers().size(), 4);
}

TEST_F(LoadingTest, FailedFetchShowsTheErrorAndKeepsTheList)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    // Lets the first load's tag reload end, so that the spies and the cleared mirror below record
    // the failing load alone.
    settle();
    const QList<Paper> before = vm->papers();
    mirror.clear();
    breakPapersTable();
    QString expected;
    // The same failure is provoked directly on the service to obtain its text, so the test does
    // not depend on the database's exact wording.
    try {
        library.fetchPapers();
    } catch (const Error &error) {
        expected = error.description();
    }
    ASSERT_FALSE(expected.isEmpty());
    QSignalSpy tags(vm.get(), &LibraryViewModel::allTagsChanged);
    QSignalSpy papers(vm.get(), &LibraryViewModel::papersChanged);
    finish(vm->loadPapers());
    settle();
    EXPECT_EQ(vm->errorMessage(), expected);
    EXPECT_FALSE(vm->isLoading());
    // A failed load leaves the old list on show, and it sends no papersChanged, mirrors nothing
    // and reloads no tags.
    EXPECT_EQ(vm->papers(), before);
    EXPECT_EQ(papers.count(), 0);
    EXPECT_EQ(tags.count(), 0);
    EXPECT_TRUE(mirror.calls().isEmpty());
    // The next load starts by clearing the message.
    repairPapersTable();
    finish(vm->loadPapers());
    EXPECT_FALSE(vm->errorMessage());
}

TEST_F(LoadingTest, TagListLeavesOutReservedNamesInServiceOrder)
{
    // A tag that no paper carries is listed as well. In byte order, uppercase letters come before
    // "_" (0x5F) and lowercase ones after it.
    library.createTag("alpha");
    const auto vm = makeViewModel();
    finish(vm->loadTags());
    // The service's byte order puts "_currently_reading" between them.
    EXPECT_EQ(vm->allTags(), QStringList({"Biology", "Physics", "alpha"}));
}

TEST_F(LoadingTest, FailedTagLoadPrintsALineAndKeepsTheTags)
{
    const auto vm = makeViewModel();
    finish(vm->loadTags());
    const QStringList before = vm->allTags();
    // Breaks the tag query while the papers table stays intact.
    db.execute("ALTER TABLE tags RENAME TO tags_away");
    QString expected;
    try {
        library.fetchAllTags();
    } catch (const Error &error) {
        expected = error.description();
    }
    ASSERT_FALSE(expected.isEmpty());
    ::testing::internal::CaptureStdout();
    finish(vm->loadTags());
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The whole output is compared, so exactly one line may be printed.
    EXPECT_EQ(printed, ("Error rebuilding tags: " + expected + "\n").toStdString());
    EXPECT_EQ(vm->allTags(), before);
    // Unlike a failed paper load, a failed tag load does not set the error message.
    EXPECT_FALSE(vm->errorMessage());
}

TEST_F(LoadingTest, ViewModelDestroyedWhileItsTasksWaitIsNeverTouched)
{
    auto vm = makeViewModel();
    // Holding the turn keeps the loads from reading the database until the view model is gone, so
    // their continuations run after its destruction.
    db.inOneTurn([&](const DatabaseTurn &) {
        vm->loadPapers();
        vm->loadTags();
        vm->performSearch("zoo");
        vm.reset();
    });
    // Has to follow the end of the turn: it waits for the pool, whose work in turn waits for the
    // database.
    settle();
    // There is no value left to compare. A continuation that used the destroyed view model would
    // show as a crash or a sanitizer report.
    SUCCEED();
}

} // namespace
} // namespace quarrylume::testing
