/*
 * Drives a whole ContentView window over a test library, with a recording opener in place of real
 * reader windows. Tests store papers, set storedCount to match, and then call showView(), which
 * returns once the window is active and its first load has arrived. From there they type, press
 * keys or set view model state, and compare the window's widgets with the view model and the
 * recorded requests. Some effects come at once and others on a later turn of the event loop; plain
 * checks pin the first kind and QTRY checks wait for the second.
 */
#include "library/LibraryFixture.h"
#include "ui/ContentView.h"
#include "ui/PaperDetailPanel.h"
#include "ui/ProgressOverlay.h"
#include "ui/RecordingWindowOpener.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest/QTest>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

// Pads to 32 hexadecimal digits: 1 gives 31 zeros and a 1, while 100 ends in 64.
QString hexId(int n)
{
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

class ContentViewTest : public LibraryFixture {
protected:
    // Three papers: two of 2020, two mentioning "quantum" in their text.
    void storeThreePapers()
    {
        // The three papers are chosen so that text and year overlap in one place only: "quantum"
        // matches 1 and 2, the year 2020 matches 1 and 3, and both together leave just 1. Only
        // paper 1 carries a tag.
        store({.id = hexId(1), .title = QStringLiteral("Quantum Foam"), .authors = QStringLiteral("Ada"),
               .year = 2020, .filepath = QStringLiteral("/papers/foam.pdf"), .tags = {QStringLiteral("physics")}});
        store({.id = hexId(2), .title = QStringLiteral("Quantum Later"), .authors = QStringLiteral("Bea"), .year = 2021,
               .filepath = QStringLiteral("/papers/later.pdf")});
        store({.id = hexId(3), .title = QStringLiteral("Classical"), .authors = QStringLiteral("Cy"), .year = 2020,
               .filepath = QStringLiteral("/papers/classical.pdf")});
        storeText(hexId(1), QStringLiteral("the quantum foam of spacetime"));
        storeText(hexId(2), QStringLiteral("a later quantum account"));
        storeText(hexId(3), QStringLiteral("newton and his apple"));
    }

    // A shown, active window; its first appearance loads the papers.
    ContentView &showView(ContentView::StoredSessions sessions = {})
    {
        view = std::make_unique<ContentView>(services(), opener, std::move(sessions));
        view->resize(1200, 800);
        view->show();
        view->activateWindow();
        // Keyboard focus belongs to the active window. Without this wait focusWidget() could be
        // null and the key tests would press into the wrong widget.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        // Compares with storedCount, so a test that stores papers must set it before calling
        // showView(); a wrong number makes this wait time out and fail the test.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->viewModel().papers().size() == storedCount; }));
        return *view;
    }

    // Sends the key where a user's key press would land. When nothing has focus, as after the
    // search field gives it up, the detail column stands in.
    void press(Qt::Key key)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : view->detailColumn();
        QTest::keyClick(target, key);
    }

    // How many papers the first load should bring; the default of 0 suits tests that store none.
    qsizetype storedCount = 0;
    RecordingWindowOpener opener;
    std::unique_ptr<ContentView> view;
};

// The number n runs through file name, page, paper id and search text, so requests that were
// swapped or mixed up would not compare equal.
PDFOpenRequest storedRequest(int n)
{
    PDFOpenRequest request = PDFOpenRequest::make(QUrl::fromLocalFile(QStringLiteral("/papers/%1.pdf").arg(n)), n,
                                                  hexId(n), QStringLiteral("find %1").arg(n));
    return request;
}

} // namespace

TEST_F(ContentViewTest, NewWindowShowsTheLibraryAndReopensTheSessionInOrderOnce)
{
    storeThreePapers();
    storedCount = 3;
    const QList<PDFOpenRequest> stored{storedRequest(1), storedRequest(2), storedRequest(3)};
    int sessionReads = 0;
    // Counts its calls, to show below that the stored session is read a single time however often
    // the window appears.
    ContentView &content = showView([&] {
        ++sessionReads;
        return stored;
    });

    EXPECT_EQ(content.titleLabel()->text(), QStringLiteral("Library"));
    EXPECT_EQ(content.currentContent(), content.libraryContent());
    EXPECT_TRUE(content.inspector()->isVisible());
    EXPECT_EQ(static_cast<QStackedWidget *>(content.inspector())->currentWidget(), content.inspectorPlaceholder());
    EXPECT_TRUE(opener.readers.isEmpty()); // not before half a second
    QTRY_COMPARE_WITH_TIMEOUT(opener.readers.size(), 3, 3000);
    EXPECT_EQ(opener.readers, stored); // the very requests, ids included, in order

    content.hide();
    content.show();
    // Waits 200 ms beyond the restore delay, long enough for a second restore to show itself if
    // the repeated show had started one.
    QTest::qWait(int(ContentView::SESSION_RESTORE_DELAY.count()) + 200);
    EXPECT_EQ(opener.readers.size(), 3);
    EXPECT_EQ(sessionReads, 1);
}

TEST_F(ContentViewTest, SearchGetsOnlyTheFreeTextAndFiltersNarrowTheLists)
{
    storeThreePapers();
    storedCount = 3;
    ContentView &content = showView();
    LibraryViewModel &vm = content.viewModel();

    QTest::keyClicks(content.searchField(), QStringLiteral("quantum year:2020"));
    EXPECT_EQ(vm.queryText(), QStringLiteral("quantum year:2020"));
    EXPECT_EQ(content.currentContent(), content.searchResultsContent()); // at once
    EXPECT_EQ(content.titleLabel()->text(), QStringLiteral("Library")); // until the debounced search starts
    QTRY_COMPARE(idsOf(vm.searchResults()).size(), 2); // the filter never reached the full-text search
    // The full-text search found papers 1 and 2; the year filter is applied to those results
    // afterwards and drops paper 2, which is from 2021.
    EXPECT_EQ(idsOf(vm.filteredSearchResults()), QStringList{hexId(1)});
    EXPECT_EQ(content.titleLabel()->text(), QStringLiteral("Search Results"));

    // Selecting everything makes the typed text replace the old query instead of adding to it.
    content.searchField()->selectAll();
    QTest::keyClicks(content.searchField(), QStringLiteral("year:2020"));
    // A query of filters alone leaves no free text to search for, so the library list stays and is
    // narrowed in place.
    EXPECT_EQ(content.currentContent(), content.libraryContent());
    QTRY_COMPARE(content.titleLabel()->text(), QStringLiteral("Library"));
    QStringList narrowed = idsOf(vm.filteredPapers());
    // Sorted because this test is about which papers remain, not about their order.
    narrowed.sort();
    EXPECT_EQ(narrowed, (QStringList{hexId(1), hexId(3)}));
}

TEST_F(ContentViewTest, InspectorFollowsTheSelection)
{
    storeThreePapers();
    storedCount = 3;
    ContentView &content = showView();
    LibraryViewModel &vm = content.viewModel();
    auto *inspector = static_cast<QStackedWidget *>(content.inspector());

    // Closes the inspector first, so that the selection below has to bring it back by itself.
    content.detailsButton()->click();
    EXPECT_FALSE(content.showDetails());
    EXPECT_FALSE(inspector->isVisible());

    vm.setSelectedPaper(vm.papers().front());
    EXPECT_TRUE(content.showDetails());
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_EQ(inspector->currentWidget(), static_cast<QWidget *>(content.detailPanel()));

    vm.setSelectedPaper(std::nullopt);
    // Clearing the selection does not close the inspector again; it only swaps the detail panel
    // for the placeholder.
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_EQ(inspector->currentWidget(), content.inspectorPlaceholder());
}

TEST_F(ContentViewTest, EscapeUnfocusesThenClearsTheQueryThenTheSelectionThenPassesOn)
{
    storeThreePapers();
    storedCount = 3;
    ContentView &content = showView();
    LibraryViewModel &vm = content.viewModel();
    // Focus, query and selection are all set before the first Escape, so each press can be seen to
    // undo just one of them and leave the rest alone.
    vm.setSelectedPaper(vm.papers().front());
    content.setSearchFieldFocused(true);
    QTest::keyClicks(content.searchField(), QStringLiteral("year:2020"));
    ASSERT_TRUE(content.searchFieldFocused());

    press(Qt::Key_Escape);
    EXPECT_FALSE(content.searchFieldFocused());
    EXPECT_EQ(vm.queryText(), QStringLiteral("year:2020"));

    press(Qt::Key_Escape);
    QTRY_VERIFY(vm.queryText().isEmpty()); // on the next turn
    EXPECT_TRUE(vm.selectedPaper().has_value());

    press(Qt::Key_Escape);
    EXPECT_FALSE(vm.selectedPaper().has_value());

    // Built by hand because QTest::keyClick does not hand back the event. A key event starts out
    // accepted, so a false flag afterwards shows that neither the detail column nor a parent it
    // was passed to consumed it.
    QKeyEvent last(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(content.detailColumn(), &last);
    EXPECT_FALSE(last.isAccepted());
}

TEST_F(ContentViewTest, ReturnOpensTheSelectedPaperAndDeleteAsksToRemoveIt)
{
    storeThreePapers();
    storedCount = 3;
    ContentView &content = showView();
    LibraryViewModel &vm = content.viewModel();

    // With no paper selected, Return opens nothing and Backspace asks nothing.
    press(Qt::Key_Return);
    EXPECT_TRUE(opener.readers.isEmpty());
    press(Qt::Key_Backspace);
    EXPECT_FALSE(vm.confirmDeletePaper().has_value());

    const Paper paper = vm.papers().front();
    vm.setSelectedPaper(paper);
    content.setSearchFieldFocused(true);
    press(Qt::Key_Return); // the search field keeps it
    EXPECT_TRUE(opener.readers.isEmpty());

    content.setSearchFieldFocused(false);
    press(Qt::Key_Return);
    ASSERT_EQ(opener.readers.size(), 1);
    const PDFOpenRequest &request = opener.readers.front();
    EXPECT_EQ(request.url, QUrl::fromLocalFile(paper.filepath));
    EXPECT_EQ(request.paperId, paper.id);
    // Opening from the list carries no page, search text or highlight, unlike a request that leads
    // to a certain passage.
    EXPECT_FALSE(request.page || request.searchText || request.highlightText);
    EXPECT_FALSE(request.id.isNull());

    press(Qt::Key_Delete);
    // The key only records which paper to ask about; the removal itself waits for the answer.
    EXPECT_EQ(vm.confirmDeletePaper(), paper);
}

TEST_F(ContentViewTest, DesktopSearchResultsOpenListedFetchedOrNoPaper)
{
    storeThreePapers();
    storedCount = 3;
    ContentView &content = showView();
    LibraryViewModel &vm = content.viewModel();
    const QString key = QLatin1String(ContentView::SEARCHABLE_ITEM_IDENTIFIER);

    content.continueSpotlightActivity({{key, hexId(2)}});
    // Checked without waiting: a paper that is already listed opens directly, while the fetched
    // one below needs a QTRY.
    ASSERT_EQ(opener.readers.size(), 1);
    EXPECT_EQ(opener.readers.back().paperId, hexId(2));

    // A paper outside the shown list is fetched, neither listed nor selected.
    content.setSidebarSelection(SidebarItem::tag(QStringLiteral("physics")));
    QTRY_COMPARE(vm.papers().size(), 1);
    content.continueSpotlightActivity({{key, hexId(3)}});
    QTRY_COMPARE(opener.readers.size(), 2);
    EXPECT_EQ(opener.readers.back().url, QUrl::fromLocalFile(QStringLiteral("/papers/classical.pdf")));
    EXPECT_EQ(vm.papers().size(), 1);
    EXPECT_FALSE(vm.selectedPaper().has_value());

    // An id that is not stored, a value that is not a string, an empty map and a foreign key: none
    // of them may open a reader or fail.
    for (const QVariantMap &ignored : {QVariantMap{{key, hexId(9)}}, QVariantMap{{key, 42}}, QVariantMap{},
                                       QVariantMap{{QStringLiteral("other"), hexId(1)}}})
        content.continueSpotlightActivity(ignored);
    // Lets pending fetches finish first; otherwise a reader opened late would slip past the count.
    settle();
    EXPECT_EQ(opener.readers.size(), 2);
}

TEST_F(ContentViewTest, SidebarSelectionAndCurrentItemFollowEachOther)
{
    storeThreePapers();
    storedCount = 3;
    ContentView &content = showView();
    LibraryViewModel &vm = content.viewModel();
    // A query is in place beforehand so that the test can see the sidebar selection clear it.
    vm.setQueryText(QStringLiteral("quantum"));

    content.setSidebarSelection(SidebarItem::tag(QStringLiteral("physics")));
    EXPECT_EQ(vm.currentSidebarItem(), SidebarItem::all()); // on the next turn
    QTRY_COMPARE(vm.currentSidebarItem(), SidebarItem::tag(QStringLiteral("physics")));
    EXPECT_TRUE(vm.queryText().isEmpty());
    QTRY_COMPARE(idsOf(vm.papers()), QStringList{hexId(1)});

    QSignalSpy selectionChanges(&content, &ContentView::sidebarSelectionChanged);
    vm.setCurrentSidebarItem(SidebarItem::recentlyImported());
    EXPECT_EQ(content.sidebarSelection(), SidebarItem::recentlyImported());
    // Exactly one signal: the change coming from the view model must not bounce back and be
    // announced a second time.
    EXPECT_EQ(selectionChanges.count(), 1);
}

TEST_F(ContentViewTest, ProgressOverlaysShowImportAndRetagState)
{
    ContentView &content = showView();
    LibraryViewModel &vm = content.viewModel();
    ImportProgressPanel *import = content.importPanel();
    RetagProgressPanel *retag = content.retagPanel();
    EXPECT_FALSE(import->isVisible());
    EXPECT_FALSE(retag->isVisible());

    vm.setImportingTotal(12);
    vm.setImportingCount(3);
    vm.setImportProgress(0.25);
    vm.setImportStatus(QStringLiteral("Indexed: a very long folder name/paper.pdf"));
    vm.setIsImporting(true);
    EXPECT_TRUE(import->isVisible());
    EXPECT_FALSE(content.importButton()->isVisible()); // a spinner instead
    EXPECT_EQ(import->countLabel()->text(), QStringLiteral("3 / 12"));
    EXPECT_FALSE(import->estimateLabel()->isVisible());
    // A progress of 0.25 has to fill a quarter of the bar, whatever maximum the bar uses.
    EXPECT_EQ(import->bar()->value(), import->bar()->maximum() / 4);
    EXPECT_EQ(import->statusLabel()->text(), QStringLiteral("Indexed: a very long folder name/paper.pdf"));
    vm.setImportTimeEstimate(QStringLiteral("About 2 minutes remaining"));
    EXPECT_TRUE(import->estimateLabel()->isVisible());

    // Stopping takes precedence over the last import status, and the cancel button goes because
    // there is nothing more to press. The import still counts as running until
    // setIsImporting(false).
    vm.setIsCancellingImport(true);
    EXPECT_EQ(import->statusLabel()->text(), QStringLiteral("Stopping..."));
    EXPECT_FALSE(import->cancelButton()->isVisible());

    vm.setRetagTotal(40);
    vm.setRetagCount(10);
    vm.setIsRetagging(true);
    EXPECT_TRUE(retag->isVisible());
    EXPECT_EQ(retag->countLabel()->text(), QStringLiteral("10 / 40"));
    // Qt paints sibling widgets in the order of the child list, so a higher index means drawn on
    // top.
    const QObjectList stacking = content.children();
    EXPECT_GT(stacking.indexOf(retag), stacking.indexOf(import)); // drawn over it
    // QRect::bottom() is top + height - 1, hence the extra 1: in a window 800 high with a gap of
    // 20, the panel's last pixel row would be 779.
    QTRY_COMPARE(retag->geometry().bottom(), content.height() - ProgressOverlay::BOTTOM_GAP - 1);
    EXPECT_EQ(retag->width(), ProgressOverlay::WIDTH);

    vm.setIsImporting(false);
    vm.setIsRetagging(false);
    QTRY_VERIFY(!import->isVisible() && !retag->isVisible());
    EXPECT_TRUE(content.importButton()->isVisible());
}

// For looking at the window: QUARRYLUME_SCREENSHOT=/tmp/library.png
TEST_F(ContentViewTest, Screenshot)
{
    const QString target = qEnvironmentVariable("QUARRYLUME_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "set QUARRYLUME_SCREENSHOT to a PNG path";
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    const QStringList titles{
        QStringLiteral("Attention Is All You Need"), QStringLiteral("Deep Residual Learning for Image Recognition"),
        QStringLiteral("A Mathematical Theory of Communication"), QStringLiteral("The Structure of Scientific Revolutions"),
        QStringLiteral("On Computable Numbers"), QStringLiteral("Quantum Foam and Spacetime"),
        QStringLiteral("Graph Neural Networks: A Review"), QStringLiteral("Protein Folding at Scale"),
        QStringLiteral("Climate Sensitivity Revisited"), QStringLiteral("Sparse Coding in Visual Cortex"),
        QStringLiteral("The Art of Computer Programming, Vol. 1"), QStringLiteral("Bayesian Data Analysis")};
    const QStringList tags{QStringLiteral("Machine Learning"), QStringLiteral("Physics"), QStringLiteral("Biology")};
    // Twelve papers with ids from 100 up and years from 1990 to 2023 in steps of three; the
    // remainder deals the three tags out in turn, four papers each.
    for (int i = 0; i < titles.size(); ++i)
        store({.id = hexId(100 + i), .title = titles[i], .authors = QStringLiteral("Author %1, Coauthor").arg(i + 1),
               .year = 1990 + i * 3, .filepath = QStringLiteral("/papers/%1.pdf").arg(i),
               .tags = {tags[i % tags.size()]}});
    storedCount = titles.size();
    ContentView &content = showView();
    QTest::qWait(300);
    content.viewModel().setSelectedPaper(content.viewModel().papers()[1]);
    content.viewModel().setImportingTotal(12);
    content.viewModel().setImportingCount(5);
    // The 5.0 forces floating-point division; 5 / 12 in integers would be 0 and leave the bar
    // empty.
    content.viewModel().setImportProgress(5.0 / 12);
    content.viewModel().setImportStatus(QStringLiteral("Indexed: /home/user/Papers/Deep Residual Learning.pdf"));
    content.viewModel().setImportTimeEstimate(QStringLiteral("About 1 minute remaining"));
    content.viewModel().setIsImporting(true);
    // Gives the window time to lay out and paint the panel before it is grabbed.
    QTest::qWait(800);
    ASSERT_TRUE(content.grab().save(target));
}
