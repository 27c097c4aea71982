/*
 * Drives whole reader windows through their sidebar, page view and controller, and checks what
 * they show after clicks, key presses, bookmark changes and page jumps. Most tests go through
 * open(), which builds a window and turns the event loop until its load has ended; a few build the
 * window themselves because they have to connect or act before that point. Effects of a click or a
 * direct call are mostly checked at once, while loads, searches, stored bookmarks and renderings
 * arrive later and are awaited under a time limit. Page numbers in requests, bookmarks and the
 * controller count from 1, page indexes in the view from 0.
 */
#include "reader/PDFReaderPane.h"

#include "LongMixedBook.h"
#include "ReaderWindowFixture.h"
#include "model/BookmarkEvents.h"
#include "reader/PDFKitView.h"
#include "reader/PDFViewerController.h"
#include "reader/PDFViewerWindow.h"
#include "reader/PdfThumbnailView.h"
#include "reader/PdfView.h"
#include "reader/ReaderPlaceholder.h"

#include "reader/DocumentLayout.h"
#include "reader/PDFSearchResult.h"

#include <QAbstractButton>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

// Holds one window at a time: open() overwrites the pointer without deleting the window before it,
// so a test that opens several has to delete each one first.
class ReaderPaneTest : public ReaderWindowFixture {
protected:
    // Runs before the base fixture is torn down, so the window goes while the services it was
    // built on still exist. A test that has already disposed of its window leaves null here, and
    // deleting null does nothing.
    ~ReaderPaneTest() override
    {
        delete window;
        // Tasks the window started may still be queued or running after it is gone; waiting here
        // keeps them from outliving the fixture state they work on.
        pool.waitForDone();
    }

    // A shown window; returns once the document load has ended (with its page jump).
    PDFReaderPane &open(const PDFOpenRequest &opened)
    {
        window = new PDFViewerWindow(opened, services());
        // With this attribute set, closing the window would delete it, and the destructor would
        // then delete it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1000, 760);
        window->show();
        // An EXPECT, since the ASSERT macros need a function returning void. A load that exceeds
        // ten seconds therefore marks the test as failed, but the body still goes on with the
        // pane.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->pane()->documentHost()->hasFinishedLoading(); }, 10000));
        // Delivers what was still queued when the load ended, so that the caller sees its effects
        // without waiting.
        QCoreApplication::processEvents();
        return *window->pane();
    }

    // Both accessors go through the window, so they may be called only between its creation and
    // its deletion.
    PDFViewerController &controller() const { return window->controller(); }
    PdfView &view() const { return *controller().pdfView(); }

    // An empty string stands for a tab without a placeholder as well as for one without a title,
    // so tests that need the placeholder to be absent ask visiblePlaceholder() directly.
    static QString placeholderTitle(const PDFReaderPane &pane, PDFReaderPane::Tab tab)
    {
        const ReaderPlaceholder *placeholder = pane.visiblePlaceholder(tab);
        return placeholder ? placeholder->title() : QString();
    }

    // Reads top-level rows through the accessible text, which carries a whole row in one string
    // with its parts on separate lines, such as "Key idea\nlabelled passage\nPage 9". That makes
    // rows comparable without looking at how they are painted.
    static QStringList rowsOf(const QAbstractItemView *list)
    {
        QStringList rows;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            rows.append(list->model()->index(row, 0).data(Qt::AccessibleTextRole).toString());
        return rows;
    }

    // visualRect() answers in viewport coordinates, hence the click on the viewport and not on the
    // list. The row has to be laid out and in sight; a child row of a tree needs its own index, as
    // only top-level rows are reached here.
    static void clickRow(QAbstractItemView *list, int row)
    {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Owned by the fixture. A test that deletes the window, or hands it to deleteLater(), must
    // reset this to null or the destructor deletes it again.
    PDFViewerWindow *window = nullptr;
};

} // namespace

TEST_F(ReaderPaneTest, SidebarLayoutAndPlaceholders)
{
    PDFReaderPane &pane = open(request());
    EXPECT_TRUE(pane.isSidebarVisible());
    EXPECT_EQ(pane.sidebarTab(), PDFReaderPane::OutlineTab);
    EXPECT_EQ(pane.searchField()->placeholderText(), QStringLiteral("Power Search (e.g. attention AND transformer*)"));

    pane.setSidebarTab(PDFReaderPane::SearchTab);
    ASSERT_TRUE(pane.visiblePlaceholder(PDFReaderPane::SearchTab));
    EXPECT_EQ(pane.visiblePlaceholder(PDFReaderPane::SearchTab)->title(), QStringLiteral("Search"));
    EXPECT_EQ(pane.visiblePlaceholder(PDFReaderPane::SearchTab)->description(),
              QStringLiteral("Enter a term to search this document."));
    pane.setSidebarTab(PDFReaderPane::BookmarksTab);
    // The bookmarks are loaded in the background, so the title is awaited here, while the search
    // prompt above is there at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return placeholderTitle(pane, PDFReaderPane::BookmarksTab) == "No Bookmarks"; }, 5000));
    EXPECT_EQ(pane.visiblePlaceholder(PDFReaderPane::BookmarksTab)->description(),
              QStringLiteral("Select text and use the bookmark button to save passages."));
    // Any other value shows the bookmarks.
    pane.setSidebarTab(PDFReaderPane::SearchTab);
    // The switch to the search tab just before is what gives this check its force: from the
    // bookmarks tab, a value that was simply ignored would look the same as one that falls back to
    // the bookmarks.
    pane.setSidebarTab(7);
    const ReaderPlaceholder *bookmarks = pane.visiblePlaceholder(PDFReaderPane::BookmarksTab);
    const ReaderPlaceholder *search = pane.visiblePlaceholder(PDFReaderPane::SearchTab);
    // Both tabs have a placeholder at this point although one tab is on screen:
    // visiblePlaceholder() speaks for the state of the tab asked about, and isVisible() tells
    // which one the user sees.
    ASSERT_TRUE(bookmarks && search);
    EXPECT_TRUE(bookmarks->isVisible());
    EXPECT_FALSE(search->isVisible());
}

TEST_F(ReaderPaneTest, OutlineRowsExpandOnlyWithChildrenAndGoToTheirDestination)
{
    PDFReaderPane &pane = open(request());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.outlineTree()->model()->rowCount() == 2; }, 5000));
    EXPECT_FALSE(pane.visiblePlaceholder(PDFReaderPane::OutlineTab));
    QAbstractItemModel *model = pane.outlineTree()->model();
    const QModelIndex introduction = model->index(0, 0);
    const QModelIndex methods = model->index(1, 0);
    EXPECT_EQ(introduction.data().toString(), QStringLiteral("Introduction"));
    EXPECT_FALSE(model->hasChildren(introduction));
    ASSERT_TRUE(model->hasChildren(methods));
    pane.outlineTree()->expand(methods);
    EXPECT_EQ(model->index(0, 0, methods).data().toString(), QStringLiteral("Setup"));

    // Row 1 is "Methods", whose destination is page 4, so index 3. The click must also leave the
    // row expanded, because a child has a usable rectangle only while its parent is open.
    clickRow(pane.outlineTree(), 1);
    EXPECT_EQ(view().currentPageIndex(), 3);
    const QRect setup = pane.outlineTree()->visualRect(model->index(0, 0, methods));
    QTest::mouseClick(pane.outlineTree()->viewport(), Qt::LeftButton, {}, setup.center());
    EXPECT_EQ(view().currentPageIndex(), 4);
}

TEST_F(ReaderPaneTest, AFileThatCannotBeOpenedShowsNoOutline)
{
    const QString broken = folder.scratch() + QStringLiteral("/broken.pdf");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 garbage");
    file.close();
    // The wait in open() ends for this file too: hasFinishedLoading() reports that the load is
    // over, not that it gave a document.
    PDFReaderPane &pane = open(PDFOpenRequest::make(QUrl::fromLocalFile(broken)));
    EXPECT_EQ(placeholderTitle(pane, PDFReaderPane::OutlineTab), QStringLiteral("No Outline"));
    EXPECT_EQ(pane.thumbnails()->model()->rowCount(), 0);
}

TEST_F(ReaderPaneTest, ARequestWithSearchTextShowsTheSearchTabAndItsHits)
{
    PDFReaderPane &pane = open(request(std::nullopt, PAPER_ID, QStringLiteral("second")));
    EXPECT_EQ(pane.sidebarTab(), PDFReaderPane::SearchTab);
    EXPECT_EQ(pane.searchField()->text(), QStringLiteral("second"));
    // Neither condition is enough alone: "not searching" also holds before a search begins, and
    // hits may be present while a search is still running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller().isSearching() && !controller().searchResults().isEmpty(); },
                                10000));
    EXPECT_FALSE(pane.searchProgress()->isVisible());
    const QStringList rows = rowsOf(pane.searchResultList());
    ASSERT_EQ(rows.size(), PAGE_COUNT);
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("Page 1\n"))) << rows.first().toStdString();
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("Page 3\n")));

    // A hit selects its passage on its page.
    clickRow(pane.searchResultList(), 2);
    // Row 2 is the third hit; its text says "Page 3" and the view counts that page as index 2.
    EXPECT_EQ(view().currentPageIndex(), 2);
    ASSERT_TRUE(view().currentSelection());
    EXPECT_EQ(view().currentSelection()->pages(), QList<int>{2});
}

TEST_F(ReaderPaneTest, SearchFieldStatesWhileTyping)
{
    PDFReaderPane &pane = open(request());
    pane.setSidebarTab(PDFReaderPane::SearchTab);
    QTest::keyClicks(pane.searchField(), QStringLiteral("s"));
    EXPECT_EQ(controller().searchText(), QStringLiteral("s"));
    // The letter has reached the controller but no hits exist. The tab goes by the text and the
    // hits, so it says "No Matches" here and not the prompt shown for an empty field.
    EXPECT_EQ(placeholderTitle(pane, PDFReaderPane::SearchTab), QStringLiteral("No Matches")) << "nothing ran yet";
    QTest::keyClicks(pane.searchField(), QStringLiteral("econd"));
    // Accepts either a running search or hits already in, since a quick search can start and end
    // between two polls of the condition.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller().isSearching() || !controller().searchResults().isEmpty(); },
                                5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller().searchResults().isEmpty(); }, 10000));
    EXPECT_FALSE(pane.visiblePlaceholder(PDFReaderPane::SearchTab));

    // Clearing the field shows the prompt although the old hits are still held.
    pane.searchField()->selectAll();
    QTest::keyClick(pane.searchField(), Qt::Key_Backspace);
    EXPECT_EQ(placeholderTitle(pane, PDFReaderPane::SearchTab), QStringLiteral("Search"));
}

TEST_F(ReaderPaneTest, BookmarkRowsGoToTheirPageAndDeleteFromTheMenu)
{
    storeBookmark(QStringLiteral("B1"), 2, QStringLiteral("plain passage"));
    storeBookmark(QStringLiteral("B2"), 9, QStringLiteral("labelled passage"), QStringLiteral("Key idea"));
    // Stored although the document has no page 40: the list must still show the row, and clicking
    // it must leave the view where it was.
    storeBookmark(QStringLiteral("B3"), 40, QStringLiteral("beyond the document"));
    PDFReaderPane &pane = open(request());
    pane.setSidebarTab(PDFReaderPane::BookmarksTab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.bookmarkList()->model()->rowCount() == 3; }, 5000));
    // A label comes as an extra line ahead of the passage; without one, the row starts with the
    // passage.
    EXPECT_EQ(rowsOf(pane.bookmarkList()),
              (QStringList{QStringLiteral("plain passage\nPage 2"), QStringLiteral("Key idea\nlabelled passage\nPage 9"),
                           QStringLiteral("beyond the document\nPage 40")}));

    clickRow(pane.bookmarkList(), 1);
    // The bookmark's page 9 is index 8. The next click expects the same value, which shows that
    // the row for page 40 neither moves the view nor sends it to the nearest page.
    EXPECT_EQ(view().currentPageIndex(), 8);
    clickRow(pane.bookmarkList(), 2); // no such page: nothing
    EXPECT_EQ(view().currentPageIndex(), 8);

    const QRect first = pane.bookmarkList()->visualRect(pane.bookmarkList()->model()->index(0, 0));
    // Emitted by hand in place of a right click, with a position in the viewport as a real request
    // carries. The lines after it can reach the menu because opening it does not block; a menu run
    // with exec() would hold the test here.
    Q_EMIT pane.bookmarkList()->customContextMenuRequested(first.center());
    auto *menu = pane.findChild<QMenu *>();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Delete"));
    menu->actions().first()->trigger();
    // An open popup takes mouse and key input, so it is closed before the test goes on.
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.bookmarkList()->model()->rowCount() == 2; }, 5000));
    // Checks the store as well as the list, so a row that merely vanished from the sidebar does
    // not pass for a deletion.
    EXPECT_EQ(storedBookmarks().size(), 2u);
    EXPECT_TRUE(rowsOf(pane.bookmarkList()).first().startsWith(QStringLiteral("Key idea")));
}

TEST_F(ReaderPaneTest, ALongBookmarkLabelWrapsOntoMoreLines)
{
    storeBookmark(QStringLiteral("B1"), 1, QStringLiteral("passage"), QStringLiteral("Key idea"));
    storeBookmark(QStringLiteral("B2"), 2, QStringLiteral("passage"),
                  QStringLiteral("a label long enough to need several lines of the sidebar's width"));
    PDFReaderPane &pane = open(request());
    pane.setSidebarTab(PDFReaderPane::BookmarksTab);
    QListView *list = pane.bookmarkList();
    const auto height = [&](int row) { return list->visualRect(list->model()->index(row, 0)).height(); };
    // Rows can be in the model before the list has laid them out, and until then the rectangle has
    // no height; comparing too early would set zero against zero.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 2 && height(1) > 0; }, 5000));
    // Both bookmarks have the same passage and a one-digit page, so the label alone accounts for
    // the difference in height.
    EXPECT_GT(height(1), height(0));
}

TEST_F(ReaderPaneTest, BookmarksReloadWhenTheSidebarReturnsAndOnChangesOfThisPaper)
{
    PDFReaderPane &pane = open(request());
    ASSERT_TRUE(QTest::qWaitFor([&] { return placeholderTitle(pane, PDFReaderPane::BookmarksTab) == "No Bookmarks"; }, 5000));

    // Hidden: changes are not followed; shown again: reloaded.
    pane.sidebarToggle()->click();
    EXPECT_FALSE(pane.isSidebarVisible());
    storeBookmark(QStringLiteral("B1"), 1, QStringLiteral("one"));
    // The change names this window's paper, so a pane that still followed changes while hidden
    // would reload and find the new bookmark.
    BookmarkEvents::shared().setLastChange(BookmarkEvents::Change{PAPER_ID, QUuid::createUuid()});
    // Proving that nothing happens needs these two steps: the pool finishes a reload if one was
    // started, and the event loop then delivers its result. Without them the check below could
    // pass just because the reload was still under way.
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller().bookmarks().isEmpty());
    pane.sidebarToggle()->click();
    EXPECT_TRUE(pane.isSidebarVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller().bookmarks().size() == 1; }, 5000));

    // Another paper's change leaves the list; this paper's reloads it.
    storeBookmark(QStringLiteral("B2"), 2, QStringLiteral("two"));
    BookmarkEvents::shared().setLastChange(BookmarkEvents::Change{QStringLiteral("other"), QUuid::createUuid()});
    pool.waitForDone();
    QCoreApplication::processEvents();
    // "B2" is already in the store, so a count of one means that the other paper's change caused
    // no reload.
    EXPECT_EQ(controller().bookmarks().size(), 1);
    BookmarkEvents::shared().setLastChange(BookmarkEvents::Change{PAPER_ID, QUuid::createUuid()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller().bookmarks().size() == 2; }, 5000));
}

TEST_F(ReaderPaneTest, ShowingTheSidebarAgainSelectsTheSearchTabOfASearchRequest)
{
    PDFReaderPane &pane = open(request(std::nullopt, PAPER_ID, QStringLiteral("line")));
    EXPECT_EQ(pane.sidebarTab(), PDFReaderPane::SearchTab);
    pane.setSidebarTab(PDFReaderPane::OutlineTab);
    auto *sidebar = pane.findChild<QWidget *>(QStringLiteral("readerSidebar"));
    ASSERT_TRUE(sidebar);
    pane.toggleSidebar();
    EXPECT_EQ(pane.sidebarTab(), PDFReaderPane::OutlineTab) << "kept while hidden";
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->isHidden(); }, 5000)) << "slides away, then hides";
    pane.toggleSidebar();
    // The request came with search text, so showing the sidebar again overrides the outline tab
    // chosen before it was hidden.
    EXPECT_EQ(pane.sidebarTab(), PDFReaderPane::SearchTab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->width() == PDFReaderPane::SIDEBAR_WIDTH; }, 5000));
}

TEST_F(ReaderPaneTest, TargetPageWithHighlightSelectsThePassageThere)
{
    // The search text and the passage differ on purpose: selecting the full line shows that the
    // highlight decides what is marked on the target page. Page 12 of the request is index 11 in
    // the view.
    open(request(12, PAPER_ID, QStringLiteral("unrelated"), QStringLiteral("second line of page 12")));
    EXPECT_EQ(view().currentPageIndex(), 11);
    ASSERT_TRUE(view().currentSelection());
    EXPECT_EQ(view().currentSelection()->string(), QStringLiteral("second line of page 12"));
}

TEST_F(ReaderPaneTest, TargetPageOpeningsWithoutAPassage)
{
    struct Case {
        const char *name;
        std::optional<qint64> page;
        // The optional tells "not given" from "given but empty": QString() in a case is a
        // highlight that is present and empty, and it keeps the search text from being used in its
        // place.
        std::optional<QString> searchText, highlightText;
        int expectedPage;
    };
    // A page that exists maps to the index one below it, 7 to 6; no page, or one beyond the end
    // such as 40, leads to index 0. No case may leave a selection.
    const Case cases[] = {
        {"page only", 7, std::nullopt, std::nullopt, 6},
        {"empty highlight wins over search text", 7, QStringLiteral("second"), QString(), 6},
        {"no page: first page whatever the texts", std::nullopt, QStringLiteral("second"), QStringLiteral("Page 5"), 0},
        {"page outside the document", 40, std::nullopt, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(request(c.page, PAPER_ID, c.searchText, c.highlightText));
        EXPECT_EQ(view().currentPageIndex(), c.expectedPage);
        EXPECT_FALSE(view().currentSelection());
        // The next round's open() replaces the pointer, so this window has to go first; the null
        // covers the last round, after which the destructor runs.
        delete window;
        window = nullptr;
    }
}

TEST_F(ReaderPaneTest, ThumbnailsFollowAndDriveTheView)
{
    PDFReaderPane &pane = open(request());
    PdfThumbnailView *thumbnails = pane.thumbnails();
    EXPECT_FALSE(thumbnails->hasOpenedDocument()) << "the thumbnails open the file only once they are seen";
    pane.setSidebarTab(PDFReaderPane::ThumbnailsTab);
    EXPECT_TRUE(thumbnails->hasOpenedDocument());
    EXPECT_EQ(thumbnails->thumbnailSize(), QSize(120, 160));
    ASSERT_EQ(thumbnails->model()->rowCount(), PAGE_COUNT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails->hasThumbnail(0); }, 10000));
    // Thumbnails of up to 120 by 160 in a window 760 high leave the last page's row out of sight,
    // so it must not have been rendered by the time the first one is.
    EXPECT_FALSE(thumbnails->hasThumbnail(PAGE_COUNT - 1)) << "only the rows in sight are rendered";

    // Checks both directions: a jump in the view moves the current thumbnail, and the click below
    // moves the view, after which the current row has to agree with it again.
    view().goToPage(5);
    EXPECT_EQ(thumbnails->currentIndex().row(), 5);
    const QRect second = thumbnails->visualRect(thumbnails->model()->index(6, 0));
    QTest::mouseClick(thumbnails->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(view().currentPageIndex(), 6);
    EXPECT_EQ(thumbnails->currentIndex().row(), 6);
}

TEST_F(ReaderPaneTest, ReturnOnAnOutlineHitOrBookmarkRowActsAsAClick)
{
    storeBookmark(QStringLiteral("B1"), 7, QStringLiteral("plain passage"));
    PDFReaderPane &pane = open(request(std::nullopt, PAPER_ID, QStringLiteral("second")));
    // Hits and bookmarks come in independently of each other, so both are awaited before the table
    // below relies on their rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller().isSearching() && !controller().searchResults().isEmpty(); },
                                10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller().bookmarks().isEmpty(); }, 10000));
    const struct {
        PDFReaderPane::Tab tab;
        QAbstractItemView *list;
        int row;
        Qt::Key key;
        int expectedPageIndex;
    } cases[] = {
        {PDFReaderPane::OutlineTab, pane.outlineTree(), 1, Qt::Key_Return, 3}, // "Methods"
        {PDFReaderPane::SearchTab, pane.searchResultList(), 4, Qt::Key_Enter, 4},
        {PDFReaderPane::BookmarksTab, pane.bookmarkList(), 0, Qt::Key_Return, 6},
    };
    for (const auto &row : cases) {
        pane.setSidebarTab(row.tab);
        row.list->setFocus();
        row.list->setCurrentIndex(row.list->model()->index(row.row, 0));
        // Moving the current row must not navigate, and the page must differ from the expected one
        // beforehand, or the check after the key press would prove nothing. From index 0 the cases
        // lead to 3, 4 and 6 in turn.
        ASSERT_NE(view().currentPageIndex(), row.expectedPageIndex) << "the current row alone goes nowhere";
        // The Enter key of the number pad arrives with the keypad modifier, unlike Return, so a
        // handler that accepts Return without modifiers alone would fail the second case.
        QTest::keyClick(row.list, row.key, row.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(view().currentPageIndex(), row.expectedPageIndex) << "tab " << row.tab;
    }
    ASSERT_TRUE(view().currentSelection()) << "the hit's passage was selected";
}

TEST_F(ReaderPaneTest, ASearchAskedForBeforeTheDocumentArrivesRunsWhenItDoesWithTheFieldsText)
{
    // Built here and not with open(), which would turn the event loop until the document had
    // arrived and so skip the state under test.
    window = new PDFViewerWindow(request(std::nullopt, PAPER_ID, QStringLiteral("first")), services());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1000, 760);
    window->show();
    PDFReaderPane &pane = *window->pane();
    // The event loop has not turned since: the document is still on its way.
    ASSERT_FALSE(view().document());
    EXPECT_EQ(pane.sidebarTab(), PDFReaderPane::SearchTab);
    // No document can be searched yet, but the search is pending; the progress indicator has to
    // show that, as "No Matches" would be a false answer.
    EXPECT_TRUE(pane.searchProgress()->isVisible());
    EXPECT_NE(placeholderTitle(pane, PDFReaderPane::SearchTab), QStringLiteral("No Matches"));

    // Replaces the request's text while the search is still waiting, so the search must take the
    // field's text when it starts and not the text it was first asked for.
    pane.searchField()->selectAll();
    QTest::keyClicks(pane.searchField(), QStringLiteral("second"));
    ASSERT_FALSE(view().document());
    EXPECT_TRUE(pane.searchProgress()->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller().isSearching() && !controller().searchResults().isEmpty(); },
                                10000));
    ASSERT_EQ(controller().searchResults().size(), PAGE_COUNT);
    // Hits for "first" could match in number, so each snippet must contain the word typed later.
    for (const PDFSearchResult &hit : controller().searchResults())
        EXPECT_TRUE(hit.snippet.contains(QStringLiteral("...second..."))) << hit.snippet.toStdString();
}

TEST_F(ReaderPaneTest, PagesThatCannotBeLoadedShowEmptyAndTheOthersReadNormally)
{
    // Three pages in a page tree that claims five.
    PdfFixture fixture;
    for (int i = 1; i <= 3; ++i)
        fixture.pages.append(FixturePage{QStringLiteral("Page %1 first line\nsecond line of page %1").arg(i)});
    QByteArray bytes = fixture.bytes();
    // indexOf() gives -1 when the text is absent, so the assertion stops the test before replace()
    // works from a position that was not found.
    const qsizetype claim = bytes.indexOf("/Count 3 >>");
    ASSERT_GT(claim, 0);
    // Replaces the eight characters "/Count 3" with eight others. Equal length matters: a PDF
    // refers to its objects by byte offset, and a shift would damage more than the page count.
    bytes.replace(claim, 8, "/Count 5");
    const QString damaged = folder.scratch() + QStringLiteral("/damaged.pdf");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    ::testing::internal::CaptureStdout();
    // Output is captured from before the load, because the messages checked at the end can be
    // written while it runs. The request's page 3 is the last of the three real pages.
    open(PDFOpenRequest::make(QUrl::fromLocalFile(damaged), 3, std::nullopt, std::nullopt,
                              QStringLiteral("second line of page 3")));
    ASSERT_TRUE(view().document());
    EXPECT_EQ(controller().pageCount(), 5);
    EXPECT_EQ(view().pageSizes(), QList<QSizeF>(5, QSizeF(612, 792))) << "the missing pages take their neighbour's size";
    ASSERT_TRUE(view().currentSelection()) << "a good page's passage is found";
    EXPECT_EQ(view().currentSelection()->pages(), QList<int>{2});
    view().goToPage(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().hasRenderedPage(0); }, 10000));

    // A press on a page that cannot be loaded selects nothing; a hit there goes to the page.
    view().goToPage(4);
    // The page's rectangle may reach beyond the viewport, so the centre is taken from the part in
    // sight; otherwise the press could land outside the view.
    const QPoint onPage = view().pageRectInViewport(4).intersected(QRectF(view().viewport()->rect())).center().toPoint();
    QTest::mousePress(view().viewport(), Qt::LeftButton, {}, onPage);
    QTest::mouseMove(view().viewport(), onPage + QPoint(40, 10));
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, onPage + QPoint(40, 10));
    EXPECT_FALSE(view().currentSelection());
    controller().jumpToPassage(QStringLiteral("anything"), 4);
    // jumpToPassage() counts pages from 1: its 4 is index 3, the other page that cannot be loaded.
    // The jump still goes there, although no passage can be found.
    EXPECT_EQ(view().currentPageIndex(), 3);
    EXPECT_FALSE(view().currentSelection());

    const QString out = QString::fromStdString(::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(out.contains(QStringLiteral("Could not load 2 of 5 pages of ") + damaged)) << out.toStdString();
    // Page 5 is index 4, which was shown, pressed and dragged over above; one message in total
    // means that repeated use does not repeat the report.
    EXPECT_EQ(out.count(QStringLiteral("Could not read page 5 of ")), 1) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("Could not read page 4 of ")), 1) << out.toStdString();
}

TEST_F(ReaderPaneTest, ALongDocumentShowsAtItsTargetPageWhileTheOtherSizesArrive)
{
    // Taller pages from page 21 on: the first answer's estimates are wrong for them.
    PdfFixture fixture;
    // The first 20 pages hold a short line and the other 40 hold 1200 words, which makes them
    // taller. Page 50 thus has 29 tall pages above it, 21 to 49, whose estimated heights are too
    // small.
    for (int i = 1; i <= 60; ++i)
        fixture.pages.append(FixturePage{i <= 20 ? QStringLiteral("page %1").arg(i) : wordsText(1200)});
    const QString path = folder.scratch() + QStringLiteral("/long.pdf");
    fixture.writeTo(path);
    const QList<QSizeF> sizes = DocumentLayout::readPageSizes(*pdf::Document::open(path));
    // Guards the fixture itself: if the sizes were equal, the estimates would be right from the
    // start and the test would prove nothing.
    ASSERT_NE(sizes[40], sizes[0]);

    open(PDFOpenRequest::make(QUrl::fromLocalFile(path), 50));
    // The load can end before the real sizes are in, so they are compared with the list read
    // straight from the file. The page must keep its place while the heights above it change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().pageSizes() == sizes; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(view().currentPageIndex(), 49);
    EXPECT_EQ(controller().currentPage(), 50);
    // The page's top edge belongs one page-break margin, scaled by the zoom, below the top of the
    // viewport; one pixel is left for rounding.
    EXPECT_NEAR(view().pageRectInViewport(49).top(), view().pageBreakMargins().top() * view().scaleFactor(), 1.0);
}

// A long book whose later pages are landscape, opened at a late page with a passage to
// highlight (a restored session, a search hit): once every page's size is in, the page is
// current with the passage where the jump put it, and the session heard of that page alone.
TEST_F(ReaderPaneTest, ALongMixedBookOpenedLateStaysThereWithItsPassage)
{
    const QString path = folder.scratch() + QStringLiteral("/long mixed.pdf");
    LongMixedBook::writeTo(path);
    const QList<QSizeF> sizes = DocumentLayout::readPageSizes(*pdf::Document::open(path));
    // With 1200 pages this is index 1190, page 1191, which has 1091 landscape pages before it,
    // indexes 99 to 1189. With 300 pages it is index 290, still well past the first landscape
    // page.
    const int target = int(sizes.size()) - 10;
    const QString passage = LongMixedBook::passageOn(target);

    const PDFOpenRequest opened =
        PDFOpenRequest::make(QUrl::fromLocalFile(path), target + 1, std::nullopt, std::nullopt, passage);
    window = new PDFViewerWindow(opened, services());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1000, 760);
    QList<int> announced; // the pages reported to the session: every change with a document
    // Connected before show(), so that page changes during the load are recorded too. A passing
    // stop at another page would otherwise go unnoticed if the view ended up in the right place.
    QObject::connect(&view(), &PdfView::pageChanged, &view(), [&] {
        if (view().document() && view().currentPageIndex())
            announced.append(*view().currentPageIndex());
    });
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pane()->documentHost()->hasFinishedLoading(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().pageSizes() == sizes; }, 20000));
    QCoreApplication::processEvents();

    EXPECT_EQ(view().currentPageIndex(), target);
    EXPECT_EQ(controller().currentPage(), target + 1);
    ASSERT_TRUE(view().currentSelection());
    EXPECT_EQ(view().currentSelection()->string(), passage);
    // The jump puts the passage a quarter of the view below its top edge.
    const QRectF first = view().currentSelection()->rectsForPage(target).first();
    // The selection's rectangle is in unscaled units from the top of the page; scaled and added to
    // the page's place in the viewport, it gives the pixel row of the passage.
    const double passageTop = view().pageRectInViewport(target).top() + first.top() * view().scaleFactor();
    EXPECT_NEAR(passageTop, view().viewport()->height() / 4.0, 1.5);
    ASSERT_FALSE(announced.isEmpty());
    EXPECT_EQ(announced.count(target), 1) << "the target is announced once";
    EXPECT_EQ(announced.last(), target) << "and nothing after it";
    ASSERT_EQ(session.activeSessions().size(), 1);
    EXPECT_EQ(session.activeSessions().first().page, target + 1);
}

TEST_F(ReaderPaneTest, TheDocumentLoadsWhileEverySearchAndBookmarkThreadIsBusy)
{
    // One thread, taken by a task that waits for the semaphore, means that other work given to
    // this pool cannot run. A load that depended on it would exceed the limit in open().
    pool.setMaxThreadCount(1);
    QSemaphore busy;
    pool.start([&busy] { busy.acquire(); });
    // A guard, so that the thread is freed however the test ends. Without the release, the
    // fixture's destructor would wait for the blocked task forever. It is declared after the
    // semaphore and therefore runs before the semaphore is destroyed.
    const auto release = qScopeGuard([&] {
        busy.release();
        pool.waitForDone(); // before the semaphore goes
    });
    open(request());
    EXPECT_TRUE(view().document());
    EXPECT_EQ(controller().pageCount(), PAGE_COUNT);
}

// The view shows the renderer's pages before the GUI thread's own document arrives, which comes
// a turn after the first page's delivery at the earliest; `act` runs on the turn after the pages
// are shown, so still without the document.
void whenThePagesAreShownAhead(PdfView &view, std::function<void()> act)
{
    // Call this before show(), or the change it waits for may already be over. The renderer being
    // set while the document is not marks the time when pages are shown ahead.
    QObject::connect(&view, &PdfView::pageChanged, &view, [&view, act = std::move(act)] {
        PdfPageRenderer *renderer = view.renderer();
        if (!renderer || view.document() || renderer->property("hooked").toBool())
            return;
        // The mark sits on the renderer, so further page changes with the same renderer do not
        // schedule the action again.
        renderer->setProperty("hooked", true);
        // Deferred by one turn so that the action does not scroll or delete the view from inside
        // its own signal. With the view as context, the call is dropped if the view goes first.
        QTimer::singleShot(0, &view, act);
    });
}

TEST_F(ReaderPaneTest, APlaceScrolledToBeforeTheDocumentArrivesStays)
{
    PdfFixture fixture;
    for (int i = 1; i <= 60; ++i)
        fixture.pages.append(FixturePage{QStringLiteral("page %1").arg(i)});
    const QString path = folder.scratch() + QStringLiteral("/sixty.pdf");
    fixture.writeTo(path);

    window = new PDFViewerWindow(PDFOpenRequest::make(QUrl::fromLocalFile(path)), services());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1000, 760);
    bool scrolled = false;
    whenThePagesAreShownAhead(view(), [&] {
        EXPECT_FALSE(view().document());
        view().goToPage(29);
        scrolled = true;
    });
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pane()->documentHost()->hasFinishedLoading(); }, 10000));
    // Tells an action that did not run from a place that was lost: without it, a wrong page index
    // below could mean either.
    ASSERT_TRUE(scrolled);
    EXPECT_TRUE(view().document());
    // The request names no page, so a document that reset the view on arrival would put it at
    // index 0 and not at 29, the place scrolled to.
    EXPECT_EQ(view().currentPageIndex(), 29);
    EXPECT_EQ(controller().pageCount(), 60);
}

TEST_F(ReaderPaneTest, AReaderClosedWhileItsPagesAreShownAheadEndsItsLoad)
{
    window = new PDFViewerWindow(request(), services());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1000, 760);
    bool closed = false;
    whenThePagesAreShownAhead(view(), [&] {
        // The action runs in a call owned by the view, so deletion is left to the event loop. The
        // pointer is cleared at once, because the fixture would otherwise delete the window again.
        window->deleteLater();
        window = nullptr;
        closed = true;
    });
    window->show();
    // The flag says that the deletion was asked for; the deletion itself follows as events are
    // processed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 10000));
    // The load's wait for the first page outlives the window by up to its limit; when it ends,
    // nothing may run on the deleted window (the address sanitizer would see it).
    QTest::qWait(int(2 * PDFKitView::FIRST_PAGE_WAIT.count()));
}

// Renders a window to /tmp/reader.png for looking at; run with --gtest_also_run_disabled_tests.
TEST_F(ReaderPaneTest, DISABLED_Screenshot)
{
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() << QStringLiteral("/usr/share/icons"));
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    storeBookmark(QStringLiteral("B1"), 2, QStringLiteral("second line of page 2"), QStringLiteral("Key idea"));
    open(request(1, PAPER_ID, QStringLiteral("second")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller().searchResults().isEmpty(); }, 10000));
    // Selects the first 17 characters of the first page, so that the picture shows a selection
    // next to the search hits.
    view().setCurrentSelection(view().document()->selectionForRange(0, 0, 17));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().hasRenderedPage(0); }, 10000));
    QTest::qWait(100);
    window->grab().save(QStringLiteral("/tmp/reader.png"));

    // The second picture shows the thumbnails beside the second page, one zoom step out; a
    // thumbnail and the page are awaited so that neither is caught blank.
    window->pane()->setSidebarTab(PDFReaderPane::ThumbnailsTab);
    view().goToPage(1);
    view().zoomOut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pane()->thumbnails()->hasThumbnail(2); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().hasRenderedPage(1); }, 10000));
    QTest::qWait(100);
    window->grab().save(QStringLiteral("/tmp/reader-thumbnails.png"));
}
