/*
 * Checks how the reader's controller turns requests, typed text, document loads and view movements
 * into searches, bookmark lists, outlines and page state. The fixture stores one paper twice, as
 * rows in a real database and as a PDF on disk, and hands the controller services over both.
 * Searches and bookmark reads go through the fixture's thread pool and answer through the event
 * loop, so tests wait for them before looking at results. Some tests force the order of events,
 * with a blocked pool, a held SQL statement or unprocessed events, so that a stale or early answer
 * would show. Pages count from 1 in requests, rows and published state, but from 0 in the view and
 * in search hits.
 */
#include "reader/PDFViewerController.h"

#include "ReaderTestSupport.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "reader/SessionManager.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"
#include "support/HeldStatement.h"
#include "support/PdfFixture.h"
#include "support/PoolGate.h"
#include "support/TempDataFolder.h"
#include "support/TestScale.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace quarrylume;
using namespace quarrylume::testing;
using namespace std::chrono_literals;

namespace {

const QString PAPER_ID = QStringLiteral("0123456789abcdef0123456789abcdef");

// A reader over a real library in a temporary folder, with its own session
// and pool. Members go in reverse order: the pool waits for running calls
// before the services go.
class ReaderControllerTest : public ::testing::Test {
protected:
    // The member initialisers have run by now, so the path, the database and even the controller
    // exist; the PDF itself is written last and opened later by openDocument().
    ReaderControllerTest()
    {
        db.execute(QStringLiteral("INSERT INTO papers (id, title, authors, filepath, cover_path, date_indexed, "
                                  "page_count) VALUES (?, 'T', '', ?, '', '2024-01-01T00:00:00Z', 4)"),
                   {PAPER_ID, pdfPath});
        // The rows repeat the words of the PDF pages below. "topology" stands on pages 1 and 3,
        // "general" on page 1 and "nothing" on page 2, and the tests count on exactly these hits;
        // page 4 has no row.
        db.insertFTSRows(PAPER_ID, {FTSRow{QStringLiteral("general topology of open sets"), 1},
                                    FTSRow{QStringLiteral("nothing relevant here"), 2},
                                    FTSRow{QStringLiteral("topology again on the third page"), 3}});
        PdfFixture fixture;
        fixture.pages = {{QStringLiteral("General Topology of open sets\nsecond line")},
                         {QStringLiteral("nothing relevant here")},
                         {QStringLiteral("topology again on the third page")},
                         {QStringLiteral("last page")}};
        fixture.writeTo(pdfPath);
    }

    ~ReaderControllerTest() override
    {
        // The controller goes before the pool is drained, so it cannot queue new work while
        // waitForDone() waits.
        controller.reset();
        pool.waitForDone();
    }

    ReaderServices services() { return ReaderServices{library, searchService, session, pool}; }

    // EXPECT instead of ASSERT, since a fatal assertion cannot leave a function that returns a
    // value; after a failure the caller gets the null pointer. Each call opens the file anew.
    std::shared_ptr<pdf::Document> openDocument() const
    {
        std::shared_ptr<pdf::Document> document = pdf::Document::open(pdfPath);
        EXPECT_TRUE(document);
        return document;
    }

    // A controller whose view shows the document, as the reader pane leaves it.
    PDFViewerController &readerWithDocument()
    {
        PdfView *view = controller->pdfView();
        view->resize(500, 400);
        view->show();
        controller->setDocument(openDocument());
        // The controller publishes the outline and page count one event turn after setDocument(),
        // so this turn must pass before a test sets up its spies, or those late signals would be
        // counted too.
        QCoreApplication::processEvents();
        return *controller;
    }

    // The paper's id makes this a library request, which is what search and bookmarks need. The
    // page is 1, counted from 1; leaving out the text gives a request that asks for no search.
    PDFOpenRequest libraryRequest(std::optional<QString> searchText = std::nullopt) const
    {
        return PDFOpenRequest::make(QUrl::fromLocalFile(pdfPath), 1, PAPER_ID, std::move(searchText));
    }

    // Call this once the search is running: during the debounce isSearching() is still false and
    // the wait would return at once. The assertion leaves this helper, not the calling test, which
    // goes on after a timeout.
    void waitForSearchToEnd() const
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isSearching(); }, 10000));
    }

    // Writes the row straight to the table, behind the controller's back, so its list stays as it
    // was until loadBookmarks() runs. The creation time is the same for each row, so it cannot
    // decide their order.
    void storeBookmark(const QString &id, qint64 page)
    {
        db.execute(QStringLiteral("INSERT INTO bookmarks (id, paper_id, text, page, label, created_at) "
                                  "VALUES (?, ?, 'passage', ?, '', '2024-01-01T00:00:00Z')"),
                   {id, PAPER_ID, page});
    }

    static QStringList idsOf(const QList<Bookmark> &bookmarks)
    {
        QStringList ids;
        for (const Bookmark &bookmark : bookmarks)
            ids.append(bookmark.id);
        return ids;
    }

    // The order of declaration matters: pdfPath, db and session take their paths from folder, and
    // the services take references to members above them.
    TempDataFolder folder;
    QString pdfPath = folder.scratch() + QStringLiteral("/paper.pdf");
    DatabaseManager db{folder.path()};
    RecordingSearchIndex mirror;
    CoreSpotlightIndexer spotlight{mirror};
    NativeLibraryService library{db, spotlight};
    NativeSearchService searchService{db, library};
    SessionManager session{folder.scratch() + QStringLiteral("/session.json"), 50ms};
    QThreadPool pool;
    // Last, because services() hands over the library, search, session and pool, which must be
    // built by then.
    std::unique_ptr<PDFViewerController> controller = std::make_unique<PDFViewerController>(services());
};

} // namespace

// An edit restarts the debounce, so "top" is replaced before its search begins and one search
// runs, for "topology". The timer starts after the edit, so the time it shows is never longer than
// the time the debounce has had.
TEST_F(ReaderControllerTest, BurstOfEditsRunsOneSearchForTheLastText)
{
    PDFViewerController &reader = readerWithDocument();
    reader.setRequest(libraryRequest());
    QSignalSpy results(&reader, &PDFViewerController::searchResultsChanged);
    QSignalSpy texts(&reader, &PDFViewerController::searchTextChanged);

    // A busy machine may stretch the pauses; what must hold is judged by the time that passed.
    QElapsedTimer sinceLastEdit;
    reader.setSearchText(QStringLiteral("top"));
    sinceLastEdit.start();
    QTest::qWait(150);
    // Past this point the search for "top" may rightly have started, and the counts below would
    // mean nothing; the test is skipped, not failed.
    if (sinceLastEdit.elapsed() >= PDFViewerController::SEARCH_DEBOUNCE.count())
        GTEST_SKIP() << "the machine was too busy for a burst of edits";
    reader.setSearchText(QStringLiteral("topology"));
    sinceLastEdit.restart();
    QTest::qWait(250);
    // Silence is demanded only while the debounce is surely still running. On a slow machine the
    // 250 ms may have grown beyond it, and then a result is allowed.
    if (sinceLastEdit.elapsed() < PDFViewerController::SEARCH_DEBOUNCE.count()) {
        EXPECT_FALSE(reader.isSearching());
        EXPECT_EQ(results.count(), 0);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }, 10000));
    EXPECT_GE(sinceLastEdit.elapsed(), PDFViewerController::SEARCH_DEBOUNCE.count());
    waitForSearchToEnd();
    // Leaves time for the answer of a second, unwanted search to arrive before the count is taken.
    QTest::qWait(100);
    EXPECT_EQ(results.count(), 1);
    ASSERT_EQ(reader.searchResults().size(), 2);
    // The text is announced per edit, "top" and "topology", although just one search followed.
    EXPECT_EQ(texts.count(), 2);

    reader.setSearchText(QStringLiteral("topology")); // equal: nothing scheduled
    QTest::qWait(600);
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(texts.count(), 2);
}

// The rows hold pages 1 and 3, the hits give indexes 0 and 2. The ids must differ, even for hits
// of the same search.
TEST_F(ReaderControllerTest, HitsCarryTheirSnippetAndZeroBasedPage)
{
    PDFViewerController &reader = readerWithDocument();
    reader.setRequest(libraryRequest(QStringLiteral("topology")));
    waitForSearchToEnd();
    const QList<PDFSearchResult> hits = reader.searchResults();
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].pageIndex, 0);
    EXPECT_EQ(hits[1].pageIndex, 2);
    EXPECT_TRUE(hits[0].snippet.contains(QStringLiteral("topology"))) << hits[0].snippet.toStdString();
    EXPECT_NE(hits[0].id, hits[1].id);
    EXPECT_FALSE(hits[0].id.isNull());
}

// A request that brings its own text skips the debounce: the text is set and the search is running
// before setRequest() returns.
TEST_F(ReaderControllerTest, RequestWithSearchTextSearchesAtOnce)
{
    PDFViewerController &reader = readerWithDocument();
    QSignalSpy results(&reader, &PDFViewerController::searchResultsChanged);
    QSignalSpy requests(&reader, &PDFViewerController::requestChanged);
    const PDFOpenRequest request = libraryRequest(QStringLiteral("topology"));
    reader.setRequest(request);
    EXPECT_EQ(reader.searchText(), QStringLiteral("topology"));
    EXPECT_TRUE(reader.isSearching()); // no debounce wait
    waitForSearchToEnd();
    QTest::qWait(600); // the debounce the text change scheduled was cancelled
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(requests.count(), 1);

    reader.setRequest(request); // equal: no notification, but applied again
    EXPECT_EQ(requests.count(), 1);
    // Setting the same request again starts the search afresh although requestChanged stays quiet,
    // so opening a paper again with the same text still shows its hits.
    EXPECT_TRUE(reader.isSearching());
    waitForSearchToEnd();
}

TEST_F(ReaderControllerTest, RequestWithoutSearchTextStartsNoSearch)
{
    // A missing text and an empty one must behave alike. Both rounds use the same controller, and
    // the spy is made anew so that the second starts from zero.
    for (const std::optional<QString> &text : {std::optional<QString>(), std::optional(QString())}) {
        PDFViewerController &reader = readerWithDocument();
        QSignalSpy results(&reader, &PDFViewerController::searchResultsChanged);
        reader.setRequest(libraryRequest(text));
        EXPECT_FALSE(reader.isSearching());
        // Long enough for a search put off by the debounce to show up as well.
        QTest::qWait(500);
        EXPECT_EQ(results.count(), 0);
        EXPECT_EQ(reader.searchText(), QString());
    }
}

// Three spaces are not an empty text: they are neither trimmed nor dropped, a search runs for
// them, and it ends without hits.
TEST_F(ReaderControllerTest, BlankSearchTextIsSearchedUnchanged)
{
    PDFViewerController &reader = readerWithDocument();
    reader.setRequest(libraryRequest(QStringLiteral("   ")));
    EXPECT_EQ(reader.searchText(), QStringLiteral("   "));
    EXPECT_TRUE(reader.isSearching());
    waitForSearchToEnd();
    EXPECT_TRUE(reader.searchResults().isEmpty());
}

TEST_F(ReaderControllerTest, AnswerOfAnOlderSearchIsDropped)
{
    PDFViewerController &reader = readerWithDocument();
    // The gate keeps the pool busy while both requests are made, so the first search cannot have
    // answered before the second replaces it.
    PoolGate gate(pool);
    QSignalSpy results(&reader, &PDFViewerController::searchResultsChanged);
    QSignalSpy searching(&reader, &PDFViewerController::isSearchingChanged);
    reader.setRequest(libraryRequest(QStringLiteral("topology"))); // both pages
    reader.setRequest(libraryRequest(QStringLiteral("general")));  // page 1 only
    gate.release();
    waitForSearchToEnd();
    // Time for the older answer to arrive late, if it were let through: it would raise the count
    // to 2 or leave two hits in the list instead of one.
    QTest::qWait(100);
    EXPECT_EQ(results.count(), 1);
    // The second request takes over while the state is already true, so there is no flicker to
    // false between the two searches.
    EXPECT_EQ(searching.count(), 2); // true once, false once
    ASSERT_EQ(reader.searchResults().size(), 1);
    EXPECT_EQ(reader.searchResults()[0].pageIndex, 0);
}

// Without a paper id there is nothing to look up. The search text still gives one notification
// with an empty list, so that hits of an earlier paper would not stay on screen.
TEST_F(ReaderControllerTest, FileOutsideTheLibraryNeitherSearchesNorListsBookmarks)
{
    storeBookmark(QStringLiteral("b1"), 1);
    PDFViewerController &reader = readerWithDocument();
    QSignalSpy results(&reader, &PDFViewerController::searchResultsChanged);
    reader.setRequest(PDFOpenRequest::make(QUrl::fromLocalFile(pdfPath), 1, std::nullopt, QStringLiteral("topology")));
    EXPECT_FALSE(reader.isSearching());
    EXPECT_EQ(results.count(), 1); // cleared at once
    EXPECT_TRUE(reader.searchResults().isEmpty());

    QCoro::waitFor(reader.loadBookmarks());
    EXPECT_TRUE(reader.bookmarks().isEmpty());
    QCoro::waitFor(reader.removeBookmark(QStringLiteral("b1")));
    // Asks the library directly, as the controller's own list is empty either way: the removal
    // must not have touched the stored row.
    EXPECT_EQ(idsOf(library.fetchBookmarks(PAPER_ID)), QStringList{"b1"});
}

// No load has been announced here, so there is no document to wait for and the search ends inside
// setRequest(). The next test differs by its call to documentLoadStarted().
TEST_F(ReaderControllerTest, NoDocumentGivesEmptyResultsAtOnce)
{
    controller->setRequest(libraryRequest(QStringLiteral("topology")));
    EXPECT_FALSE(controller->isSearching());
    EXPECT_TRUE(controller->searchResults().isEmpty());
}

TEST_F(ReaderControllerTest, SearchAskedForWhileTheDocumentLoadsWaitsForIt)
{
    controller->documentLoadStarted();
    controller->setRequest(libraryRequest(QStringLiteral("nothing")));
    EXPECT_TRUE(controller->isSearching()) << "seen running, not ended without hits";
    // With the pool idle and the events handled, a search that had merely been slow would have
    // ended by now. Still searching means that it waits for the document.
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->isSearching());
    EXPECT_TRUE(controller->searchResults().isEmpty());

    // The text typed meanwhile is the one searched when the document arrives.
    controller->setSearchText(QStringLiteral("topology"));
    readerWithDocument();
    waitForSearchToEnd();
    QList<int> pages;
    for (const PDFSearchResult &hit : controller->searchResults())
        pages.append(hit.pageIndex);
    // "topology" gives indexes 0 and 2. The request's first text, "nothing", would have given
    // index 1, so this list also proves which text was searched.
    EXPECT_EQ(pages, (QList<int>{0, 2}));
}

// A failed load must release the waiting search, or the reader would show it running for good.
TEST_F(ReaderControllerTest, SearchWaitingForADocumentThatNeverComesEndsWithoutHits)
{
    controller->documentLoadStarted();
    controller->setRequest(libraryRequest(QStringLiteral("topology")));
    ASSERT_TRUE(controller->isSearching());
    controller->documentLoadFailed();
    EXPECT_FALSE(controller->isSearching());
    EXPECT_TRUE(controller->searchResults().isEmpty());
}

TEST_F(ReaderControllerTest, BookmarksLoadAndRemovalReloads)
{
    // Stored with the later page first, so the expected order b1, b2 cannot simply be the order of
    // insertion.
    storeBookmark(QStringLiteral("b2"), 3);
    storeBookmark(QStringLiteral("b1"), 1);
    PDFViewerController &reader = *controller;
    QCoro::waitFor(reader.loadBookmarks());
    EXPECT_TRUE(reader.bookmarks().isEmpty()); // no request yet

    reader.setRequest(libraryRequest());
    QSignalSpy changed(&reader, &PDFViewerController::bookmarksChanged);
    QCoro::waitFor(reader.loadBookmarks());
    EXPECT_EQ(idsOf(reader.bookmarks()), (QStringList{"b1", "b2"}));
    QCoro::waitFor(reader.loadBookmarks()); // same list: no notification
    EXPECT_EQ(changed.count(), 1);

    // No loadBookmarks() follows: the task of removeBookmark() is finished once the list has been
    // read again.
    QCoro::waitFor(reader.removeBookmark(QStringLiteral("b1")));
    EXPECT_EQ(idsOf(reader.bookmarks()), QStringList{"b2"});
}

// The older reload reads a long list first; the newer one reads after a
// change that leaves one bookmark, and hands it back long before the older
// one has made its long list: the newer list stands.
TEST_F(ReaderControllerTest, OfTwoOverlappingBookmarkReloadsTheNewerListStands)
{
    // The long list makes the older reload slow to build its answer after its read. The ids run
    // from b0 upwards, so b7 exists at either scale.
    const int many = scaleForBuild(20000, 5000);
    db.inTransaction([&](const DatabaseTurn &) {
        for (int i = 0; i < many; ++i)
            storeBookmark(QStringLiteral("b%1").arg(i), 1 + i % 4);
    });
    const QString SELECT_BOOKMARKS = QStringLiteral("SELECT * FROM bookmarks");
    HeldStatement older(SELECT_BOOKMARKS);
    // Atomic, because the observer sets it on a pool thread while the test reads it on its own.
    std::atomic<bool> changed = false;
    db.setStatementObserver([&](const QString &sql, const SqlParams &) {
        // Lets through to the swap just one statement: a bookmark read that the held statement
        // does not claim, and the first such read. The two statements run below do not begin with
        // the SELECT, so they would stop at the first check.
        if (!sql.startsWith(SELECT_BOOKMARKS) || older.observe(sql) || changed.exchange(true))
            return;
        // Before the newer read, in its turn: only one bookmark is left.
        db.execute(QStringLiteral("ALTER TABLE bookmarks RENAME TO bookmarks_before"));
        db.execute(QStringLiteral("CREATE TABLE bookmarks AS SELECT * FROM bookmarks_before WHERE id = 'b7'"));
    });
    // Runs on a failed assertion too. The held read is released first, or waitForDone() would wait
    // for it without end; the observer is removed last, once no pool thread can be inside it, as
    // it refers to locals of this test.
    const auto unobserve = qScopeGuard([&] {
        older.release();
        pool.waitForDone();
        db.setStatementObserver({});
    });
    // Two threads whatever the machine's core count, since on one thread the second reload would
    // not start until the first was done.
    pool.setMaxThreadCount(2);
    controller->setRequest(libraryRequest());

    older.arm();
    // The task is not awaited: the call comes back while the read is still under way, which lets
    // the second reload overlap it.
    controller->loadBookmarks();
    ASSERT_TRUE(older.waitUntilReached());
    controller->loadBookmarks();
    // Waits until the second reload occupies the other thread, so the older read is not let go
    // before the two truly overlap.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !older.holding() || pool.activeThreadCount() == 2; }, 5000));
    older.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed && pool.activeThreadCount() == 0; }, 10000));
    QTest::qWait(20); // both answers, posted, arrive
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(idsOf(controller->bookmarks()), QStringList{"b7"});
}

TEST_F(ReaderControllerTest, FailedRemovalIsPrintedAndKeepsTheList)
{
    storeBookmark(QStringLiteral("b1"), 1);
    controller->setRequest(libraryRequest());
    QCoro::waitFor(controller->loadBookmarks());
    // The trigger makes the DELETE fail inside the database, and its text 'refused' must come back
    // as the end of the printed line.
    db.execute(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON bookmarks BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ::testing::internal::CaptureStdout();
    QCoro::waitFor(controller->removeBookmark(QStringLiteral("b1")));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Failed to remove bookmark: refused\n");
    EXPECT_EQ(idsOf(controller->bookmarks()), QStringList{"b1"});

    // A list that cannot be read shows empty, silently.
    db.execute(QStringLiteral("ALTER TABLE bookmarks RENAME TO bookmarks_away"));
    ::testing::internal::CaptureStdout();
    QCoro::waitFor(controller->loadBookmarks());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(controller->bookmarks().isEmpty());
}

// buildOutline() is static, so no fixture is needed. A chain of five levels shows that nesting is
// followed all the way down.
TEST(ReaderOutlineTest, BuildsTheWholeTreeWithLabelsAndLeaves)
{
    using pdf::OutlineItem;
    OutlineItem deep{QStringLiteral("level 5"), pdf::Destination{3, std::nullopt}, {}};
    // Wraps from the inside out: "level 5" becomes the child of "level 4", and so on up to "level
    // 1", which ends up as the top item.
    for (int level = 4; level >= 1; --level)
        deep = OutlineItem{QStringLiteral("level %1").arg(level), std::nullopt, {deep}};
    const QList<OutlineItem> items = {
        OutlineItem{std::nullopt, pdf::Destination{0, QPointF(72, 72)}, {}},
        OutlineItem{QString(), std::nullopt, {}},
        deep,
    };
    const QList<OutlineElement> outline = PDFViewerController::buildOutline(items);
    ASSERT_EQ(outline.size(), 3);
    // A missing label is replaced by "Page", while an empty one, in the next item, is kept empty.
    // A leaf has no child list at all, not an empty one.
    EXPECT_EQ(outline[0].label, QStringLiteral("Page"));
    EXPECT_EQ(outline[0].destination, (pdf::Destination{0, QPointF(72, 72)}));
    EXPECT_FALSE(outline[0].children);
    EXPECT_EQ(outline[1].label, QString());
    EXPECT_FALSE(outline[1].destination);

    const OutlineElement *node = &outline[2];
    QSet<QUuid> ids{outline[0].id, outline[1].id};
    for (int level = 1; level < 5; ++level) {
        EXPECT_EQ(node->label, QStringLiteral("level %1").arg(level));
        ids.insert(node->id);
        ASSERT_TRUE(node->children);
        ASSERT_EQ(node->children->size(), 1);
        node = &node->children->first();
    }
    EXPECT_EQ(node->label, QStringLiteral("level 5"));
    EXPECT_EQ(node->destination, (pdf::Destination{3, std::nullopt}));
    EXPECT_FALSE(node->children);
    ids.insert(node->id);
    // Two plain items, four levels visited in the loop and the leaf after it make 7; a smaller set
    // would mean that two elements share an id.
    EXPECT_EQ(ids.size(), 7);

    EXPECT_TRUE(PDFViewerController::buildOutline({}).isEmpty());
}

TEST_F(ReaderControllerTest, DocumentOutlineAndPageCountAppearOneTurnLater)
{
    PdfFixture fixture;
    fixture.pages = {{QStringLiteral("one")}, {QStringLiteral("two")}};
    // The nested item has no label, so the "Page" fallback is also tested on an outline read from
    // a real file.
    fixture.outline = {FixtureOutlineItem{QStringLiteral("Start"), 0, {FixtureOutlineItem{std::nullopt, 1, {}}}}};
    const QString path = folder.scratch() + QStringLiteral("/outlined.pdf");
    fixture.writeTo(path);

    QSignalSpy outlines(controller.get(), &PDFViewerController::outlineChanged);
    controller->setDocument(pdf::Document::open(path));
    // The view has the new document at once, but the outline and page count stay as they were
    // until the event loop has run.
    EXPECT_EQ(outlines.count(), 0);
    EXPECT_EQ(controller->pageCount(), 0);
    EXPECT_TRUE(controller->pdfView()->document());
    QCoreApplication::processEvents();
    EXPECT_EQ(outlines.count(), 1);
    EXPECT_EQ(controller->pageCount(), 2);
    ASSERT_EQ(controller->outline().size(), 1);
    EXPECT_EQ(controller->outline()[0].label, QStringLiteral("Start"));
    ASSERT_TRUE(controller->outline()[0].children);
    EXPECT_EQ(controller->outline()[0].children->first().label, QStringLiteral("Page"));

    // A document without an outline still notifies, with an empty tree.
    controller->setDocument(openDocument());
    QCoreApplication::processEvents();
    EXPECT_EQ(outlines.count(), 2);
    EXPECT_TRUE(controller->outline().isEmpty());
    EXPECT_EQ(controller->pageCount(), 4);
}

TEST_F(ReaderControllerTest, SelectionOfTextSetsHasSelection)
{
    PDFViewerController &reader = readerWithDocument();
    PdfView &view = *reader.pdfView();
    const std::shared_ptr<pdf::Document> document = view.document();
    view.setCurrentSelection(document->selectionForRange(0, 0, 7));
    EXPECT_TRUE(reader.hasSelection());
    view.setCurrentSelection(std::nullopt);
    EXPECT_FALSE(reader.hasSelection());
    // A selection object that holds nothing counts as no selection, just like nullopt; testing
    // merely whether one is set would give true here.
    view.setCurrentSelection(pdf::Selection());
    EXPECT_FALSE(reader.hasSelection());
}

// The view's index 2 is published as page 3. The session learns of page changes once the
// controller has both its request id and its request; the move made before that is left out of the
// session.
TEST_F(ReaderControllerTest, PageChangesArePublishedOneTurnLaterAndReportedOnceTheRequestIsKnown)
{
    PDFViewerController &reader = readerWithDocument();
    const PDFOpenRequest request = libraryRequest();
    session.registerRequest(request);
    PdfView &view = *reader.pdfView();

    view.goToPage(2);
    EXPECT_EQ(reader.currentPage(), 1); // not yet
    QCoreApplication::processEvents();
    EXPECT_EQ(reader.currentPage(), 3);
    EXPECT_TRUE(reader.canGoBack());
    EXPECT_EQ(session.activeSessions().value(0).page, 1); // before the window was shown

    reader.setRequestId(request.id);
    reader.setRequest(request);
    view.goToPage(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(reader.currentPage(), 2);
    EXPECT_EQ(session.activeSessions().value(0).page, 2);
}

// goBack() alone would be published one turn later. No events are processed after it, so the page
// and both flags can be right here only through refreshNavigationState().
TEST_F(ReaderControllerTest, RefreshNavigationStateMatchesTheViewAtOnce)
{
    PDFViewerController &reader = readerWithDocument();
    PdfView &view = *reader.pdfView();
    view.goToPage(3);
    QCoreApplication::processEvents();
    view.goBack();
    reader.refreshNavigationState();
    EXPECT_EQ(reader.currentPage(), 1);
    EXPECT_FALSE(reader.canGoBack());
    EXPECT_TRUE(reader.canGoForward());
}

TEST_F(ReaderControllerTest, JumpToPassageSelectsItOrGoesToThePage)
{
    PDFViewerController &reader = readerWithDocument();
    PdfView &view = *reader.pdfView();

    // The dots around the passage do not matter, and "third" does not directly follow "again" on
    // the page. The words are then selected one by one, which puts line breaks between them in the
    // selection's string.
    reader.jumpToPassage(QStringLiteral("...topology again third..."), 3);
    ASSERT_TRUE(view.currentSelection());
    EXPECT_EQ(view.currentSelection()->string(), QStringLiteral("topology\nagain\nthird"));
    EXPECT_EQ(view.currentPageIndex(), 2);
    EXPECT_TRUE(reader.hasSelection());

    // Case is ignored in the match, and the selection gives the page's own spelling. These words
    // stand together, so they come back as one piece.
    reader.jumpToPassage(QStringLiteral("general TOPOLOGY"), 1);
    EXPECT_EQ(view.currentSelection()->string(), QStringLiteral("General Topology"));
    EXPECT_EQ(view.currentPageIndex(), 0);

    view.setCurrentSelection(std::nullopt);
    // The passage is not on page 4: the view still goes there, to index 3, but selects nothing.
    reader.jumpToPassage(QStringLiteral("to be or"), 4);
    EXPECT_FALSE(view.currentSelection());
    EXPECT_EQ(view.currentPageIndex(), 3);

    // The paper has pages 1 to 4, so 0 and 5 lie just outside. The view stays at index 3, and
    // nothing is selected although "last page" is the text of the page on show.
    for (qint64 page : {0, 5}) {
        reader.jumpToPassage(QStringLiteral("last page"), page);
        EXPECT_EQ(view.currentPageIndex(), 3) << page;
        EXPECT_FALSE(view.currentSelection()) << page;
    }
}
