/*
 * Drives a BookmarksTab against a real bookmarks table and checks the rows it shows, the reloads
 * it makes and the readers it opens. A test stores bookmarks, builds the tab for one paper and
 * reads the result through rowsOf, which drains the pending loads first. Changes reach the tab in
 * two ways: by setPaper on the tab itself, and by announce, which goes through the shared
 * BookmarkEvents. The order of storing, announcing and draining decides what a load can see, so
 * the tests about old answers depend on it step by step.
 */
#include "DetailPanelFixture.h"

#include "model/BookmarkEvents.h"
#include "support/PoolGate.h"
#include "ui/BookmarkRow.h"
#include "ui/BookmarksTab.h"
#include "ui/LineClampedLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QUuid>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

class BookmarksTabTest : public DetailPanelFixture {
protected:
    // The tab is shown here because isVisible() on its labels is false while the window is hidden.
    // The fixed size gives the passages a known width to wrap in.
    std::unique_ptr<BookmarksTab> makeTab(const QString &paperId)
    {
        auto tab = std::make_unique<BookmarksTab>(*vm, library, pools.database(), windows, stored(paperId));
        tab->resize(300, 400);
        tab->show();
        return tab;
    }

    // The rows shown, in order, once the pending loads have answered.
    QList<BookmarkRow *> rowsOf(BookmarksTab &tab)
    {
        drain();
        QList<BookmarkRow *> rows;
        for (BookmarkRow *row : tab.findChildren<BookmarkRow *>()) {
            // isVisibleTo asks whether the row would show if the tab did, so rows that are hidden
            // but still exist are left out.
            if (row->isVisibleTo(&tab))
                rows.append(row);
        }
        // The order of child widgets says nothing about where they sit, so the y position decides
        // the order that the tests compare.
        std::sort(rows.begin(), rows.end(), [](BookmarkRow *a, BookmarkRow *b) { return a->y() < b->y(); });
        return rows;
    }

    // Hides the fixture's function of the same name; the using-declaration below brings that one
    // back, so idsOf works for rows and for bookmarks.
    static QStringList idsOf(const QList<BookmarkRow *> &rows)
    {
        QStringList ids;
        for (const BookmarkRow *row : rows)
            ids.append(row->bookmark().id);
        return ids;
    }
    using DetailPanelFixture::idsOf;

    static void announce(const QString &paperId)
    {
        // The fresh UUID makes two announcements for the same paper two different changes.
        BookmarkEvents::shared().setLastChange(BookmarkEvents::Change{paperId, QUuid::createUuid()});
    }
};

TEST_F(BookmarksTabTest, PaperWithoutBookmarksSaysSo)
{
    auto tab = makeTab(PAPER_A);
    // Has to come before the label checks: it drains the load, so the emptiness is an answer and
    // not just a tab that is still waiting.
    EXPECT_TRUE(rowsOf(*tab).isEmpty());
    const auto *empty = tab->findChild<QLabel *>(QStringLiteral("noBookmarksText"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), QStringLiteral("No bookmarks yet"));
    EXPECT_TRUE(empty->font().italic());
}

TEST_F(BookmarksTabTest, ShowsTheBookmarksByPageWithTheirLines)
{
    // Stored with the later page first, so the expected order cannot be the order of insertion.
    // Page 1 belongs to the other paper and would come first if the load did not filter.
    storeBookmark(bookmark("late", PAPER_A, 12, QStringLiteral("Key <i>result</i>")));
    storeBookmark(bookmark("early", PAPER_A, 3));
    storeBookmark(bookmark("other", PAPER_B, 1));
    auto tab = makeTab(PAPER_A);
    const QList<BookmarkRow *> rows = rowsOf(*tab);
    EXPECT_EQ(idsOf(rows), QStringList({"early", "late"}));
    EXPECT_EQ(idsOf(vm->bookmarks()), QStringList({"early", "late"}));
    ASSERT_EQ(rows.size(), 2);
    // A bookmark without a label gets no label widget at all, not an empty one.
    EXPECT_EQ(rows[0]->findChild<QLabel *>(QStringLiteral("bookmarkLabel")), nullptr);
    const auto *label = rows[1]->findChild<QLabel *>(QStringLiteral("bookmarkLabel"));
    ASSERT_NE(label, nullptr);
    // Plain text keeps the tags in a label as typed; with Qt's automatic detection they could turn
    // into italics.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("Key <i>result</i>"));
    EXPECT_EQ(rows[1]->findChild<QLabel *>(QStringLiteral("bookmarkPage"))->text(),
              QStringLiteral("Page 12 \u2014 double-click to open"));
    EXPECT_EQ(rows[1]->findChild<LineClampedLabel *>(QStringLiteral("bookmarkText"))->text(),
              QStringLiteral("Passage late"));
}

TEST_F(BookmarksTabTest, LongPassageIsCutAtThreeLines)
{
    Bookmark longOne = bookmark("long", PAPER_A, 1);
    // 21 characters 40 times make 840, while three lines in a tab 300 pixels wide offer at most
    // 900 pixels, so the text must be cut.
    longOne.text = QStringLiteral("words and more words ").repeated(40);
    storeBookmark(longOne);
    auto tab = makeTab(PAPER_A);
    const QList<BookmarkRow *> rows = rowsOf(*tab);
    ASSERT_EQ(rows.size(), 1);
    const auto *text = rows[0]->findChild<LineClampedLabel *>(QStringLiteral("bookmarkText"));
    const QStringList lines = text->linesFor(text->width());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    EXPECT_EQ(text->height(), 3 * text->fontMetrics().lineSpacing());
}

TEST_F(BookmarksTabTest, ReloadsWhenAReaderSavesABookmarkOfThisPaperOnly)
{
    auto tab = makeTab(PAPER_A);
    ASSERT_TRUE(rowsOf(*tab).isEmpty());

    storeBookmark(bookmark("new", PAPER_A, 2));
    storeBookmark(bookmark("elsewhere", PAPER_B, 2));
    // Cleared after the first load and both saves, so that the count below covers only what the
    // announcement for the other paper causes.
    log.clear();
    announce(PAPER_B);
    // The bookmark "new" is already in the table, so a needless reload would show it here.
    EXPECT_TRUE(rowsOf(*tab).isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("FROM bookmarks")), 0);

    announce(PAPER_A);
    EXPECT_EQ(idsOf(rowsOf(*tab)), QStringList({"new"}));
}

TEST_F(BookmarksTabTest, AnotherPaperReloadsAnEditOfTheSameDoesNot)
{
    storeBookmark(bookmark("a1", PAPER_A, 1));
    storeBookmark(bookmark("b1", PAPER_B, 1));
    auto tab = makeTab(PAPER_A);
    ASSERT_EQ(idsOf(rowsOf(*tab)), QStringList({"a1"}));

    log.clear();
    Paper edited = stored(PAPER_A);
    // The id stays the same and only the title differs, which must not cost a query.
    edited.title = QStringLiteral("Edited");
    tab->setPaper(edited);
    drain();
    EXPECT_EQ(log.count(QStringLiteral("FROM bookmarks")), 0);

    tab->setPaper(stored(PAPER_B));
    EXPECT_EQ(idsOf(rowsOf(*tab)), QStringList({"b1"}));
}

// Each load's answer is left waiting (the pool is done, the GUI thread has not
// taken the answer yet) while a newer load starts: only the newest may write.
TEST_F(BookmarksTabTest, AnOlderLoadsAnswerIsNeverWritten)
{
    storeBookmark(bookmark("a1", PAPER_A, 1));
    storeBookmark(bookmark("b1", PAPER_B, 1));
    auto tab = makeTab(PAPER_B);
    ASSERT_EQ(idsOf(rowsOf(*tab)), QStringList({"b1"}));

    QList<QStringList> written;
    // Takes a copy of the ids at each write. An old answer that a newer one replaced at once would
    // still be seen as an extra entry.
    QObject::connect(vm.get(), &LibraryViewModel::bookmarksChanged, [&] { written.append(idsOf(vm->bookmarks())); });

    // Another paper, then back: the answer for A is older than the one for B.
    tab->setPaper(stored(PAPER_A));
    // Waits for the pool without running the GUI thread's event loop, so A's answer stays queued
    // while the next load starts.
    pools.database().waitForDone();
    written.clear(); // an answer that came at once was the newest then
    storeBookmark(bookmark("b2", PAPER_B, 2));
    tab->setPaper(stored(PAPER_B));
    drain();
    // Exactly one write: an answer for A let through would have put {"a1"} in front of it.
    EXPECT_EQ(written, QList<QStringList>({{"b1", "b2"}}));

    // Two saves in a reader: the first reload's answer is older.
    storeBookmark(bookmark("b3", PAPER_B, 3));
    announce(PAPER_B);
    pools.database().waitForDone();
    written.clear();
    // Saved after the first reload has read the table, so that answer holds b1 to b3 and only the
    // second one can hold b4. The two are told apart by content although both are for the same
    // paper.
    storeBookmark(bookmark("b4", PAPER_B, 4));
    announce(PAPER_B);
    drain();
    EXPECT_EQ(written, QList<QStringList>({{"b1", "b2", "b3", "b4"}}));
}

TEST_F(BookmarksTabTest, AViewThatWentAwayWritesNothing)
{
    storeBookmark(bookmark("a1", PAPER_A, 1));
    auto tab = makeTab(PAPER_B);
    drain();
    PoolGate gate(pools.database()); // the load answers only once the tab is gone
    tab->setPaper(stored(PAPER_A));
    tab.reset();
    gate.release();
    drain();
    // The load had a1 to deliver, so an empty list means the answer was dropped and not that there
    // was none.
    EXPECT_TRUE(vm->bookmarks().isEmpty());
}

TEST_F(BookmarksTabTest, FailedLoadEmptiesTheList)
{
    storeBookmark(bookmark("a1", PAPER_A, 1));
    auto tab = makeTab(PAPER_A);
    ASSERT_EQ(idsOf(rowsOf(*tab)), QStringList({"a1"}));
    // Makes the next query fail while the database itself stays open.
    db.execute(QStringLiteral("ALTER TABLE bookmarks RENAME TO bookmarks_away"));
    announce(PAPER_A);
    EXPECT_TRUE(rowsOf(*tab).isEmpty());
    EXPECT_TRUE(tab->findChild<QLabel *>(QStringLiteral("noBookmarksText"))->isVisible());
    // The failure stays quiet: the tab looks like one without bookmarks, and no error message is
    // set.
    EXPECT_FALSE(vm->errorMessage().has_value());
}

TEST_F(BookmarksTabTest, TrashButtonAndMenuDeleteAtOnce)
{
    storeBookmark(bookmark("first", PAPER_A, 1));
    storeBookmark(bookmark("second", PAPER_A, 2));
    auto tab = makeTab(PAPER_A);
    QList<BookmarkRow *> rows = rowsOf(*tab);
    ASSERT_EQ(rows.size(), 2);

    QTest::mouseClick(rows[0]->deleteButton(), Qt::LeftButton);
    // Fetched again after the deletion, because the old pointers may belong to rows that are gone.
    rows = rowsOf(*tab);
    EXPECT_EQ(idsOf(rows), QStringList({"second"}));
    EXPECT_EQ(idsOf(library.fetchBookmarks(PAPER_A)), QStringList({"second"}));

    ASSERT_EQ(rows.size(), 1);
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, QPoint(5, 5), rows[0]->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(rows[0], &menuRequest);
    auto *menu = rows[0]->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Delete"));
    menu->actions().first()->trigger();
    // trigger() runs the action without closing the menu, so the open popup has to be closed by
    // hand.
    menu->close();
    EXPECT_TRUE(rowsOf(*tab).isEmpty());
    EXPECT_TRUE(library.fetchBookmarks(PAPER_A).isEmpty());
}

TEST_F(BookmarksTabTest, DoubleClickOpensAReaderAtThePage)
{
    storeBookmark(bookmark("b", PAPER_A, 7, QStringLiteral("Label")));
    auto tab = makeTab(PAPER_A);
    const QList<BookmarkRow *> rows = rowsOf(*tab);
    ASSERT_EQ(rows.size(), 1);

    QTest::mouseClick(rows[0], Qt::LeftButton);
    EXPECT_TRUE(windows.readers.isEmpty());
    QTest::mouseDClick(rows[0], Qt::LeftButton);
    // On the passage's line too: the click belongs to the row.
    auto *text = rows[0]->findChild<LineClampedLabel *>(QStringLiteral("bookmarkText"));
    QTest::mouseDClick(text, Qt::LeftButton);

    ASSERT_EQ(windows.readers.size(), 2);
    const PDFOpenRequest &request = windows.readers[0];
    EXPECT_EQ(request.url, QUrl::fromLocalFile(QStringLiteral("/papers/a.pdf")));
    EXPECT_EQ(request.page, 7);
    EXPECT_EQ(request.paperId, PAPER_A);
    // The bookmark has a label and a passage, but neither travels as text to search or highlight;
    // the page alone says where to open.
    EXPECT_FALSE(request.searchText.has_value());
    EXPECT_FALSE(request.highlightText.has_value());
    EXPECT_FALSE(request.id.isNull());
    // Each double-click makes a request with an id of its own, even for the same page of the same
    // paper.
    EXPECT_NE(windows.readers[1].id, request.id);
}

} // namespace
} // namespace quarrylume::testing
