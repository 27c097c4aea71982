/*
 * Tests the library's grid of papers: its placeholder, filters, selection, scrolling, context
 * menus and the opening and removal of papers. The fixture stores three papers; a test makes a
 * view model, in most cases loads them, and shows a LibraryView whose reader requests go to a
 * recording opener. Input goes in through the widgets, menu actions or the view model, and the
 * effect is read from the model, the stored library or the recorded requests. Many effects come on
 * a later turn of the event loop, so checks wait for them with the QTRY macros or settle().
 */
#include "library/LibraryFixture.h"
#include "ui/LibraryView.h"
#include "ui/PaperGridItemMenu.h"
#include "ui/PaperGridPlaceholder.h"
#include "ui/PaperGridView.h"
#include "ui/PaperListModel.h"

#include "RecordingWindowOpener.h"
#include "ShownWidget.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

namespace quarrylume::testing {
namespace {

class LibraryViewTest : public LibraryFixture {
protected:
    LibraryViewTest()
    {
        // The tests take alpha, beta and gamma from papers() by the positions 0, 1 and 2, so a
        // paper added here that sorts between them would shift those lookups.
        store({.id = "alpha", .title = "Alpha", .authors = "Ann", .year = 2020, .filepath = "/p/alpha.pdf",
               .tags = {"Physics"}});
        // The space in the path has to survive the way into the URL that the double-click test
        // compares.
        store({.id = "beta", .title = "Beta", .year = 2021, .filepath = "/p/beta paper.pdf",
               .tags = {"_currently_reading", "Physics"}});
        store({.id = "gamma", .title = "Gamma", .year = 2022, .filepath = "/p/gamma.pdf", .tags = {"Untagged"}});
    }

    // The opener is a fixture member and the tests declare the view model before the view, so both
    // outlive it.
    std::unique_ptr<LibraryView> shownView(LibraryViewModel &vm) { return shown(std::make_unique<LibraryView>(vm, opener)); }

    // Goes from the id to the model's row and from there to the card. The point is in the
    // viewport's coordinates, so clicks have to be sent to the viewport and not to the grid.
    static QPoint centreOf(LibraryView &view, const QString &id)
    {
        PaperGridView &grid = view.grid();
        return grid.cardRect(grid.model()->index(view.paperModel().rowOf(id), 0)).center();
    }

    // Reads the model and not the screen, so cards that are scrolled out of sight are included.
    static QStringList shownIds(LibraryView &view)
    {
        QStringList ids;
        for (const PaperListModel::Entry &entry : view.paperModel().entries())
            ids.append(entry.paper.id);
        return ids;
    }

    static QStringList menuTexts(QMenu &menu)
    {
        QStringList texts;
        for (QAction *action : menu.actions())
            texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
        return texts;
    }

    // Compares the raw text of the action, in which an ampersand meant to be seen is doubled.
    static QAction *action(QMenu &menu, const QString &text)
    {
        for (QAction *action : menu.actions()) {
            if (action->text() == text)
                return action;
        }
        ADD_FAILURE() << "no menu entry " << text.toStdString();
        return nullptr;
    }

    // A dialog is a top-level window even when it has a parent, so it is found here. The
    // visibility check passes over a box that is closed but not yet deleted.
    static QMessageBox *openMessageBox()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

    // Adds no failure of its own when the text is missing, so callers check for null.
    static QPushButton *button(QMessageBox &box, const QString &text)
    {
        for (QAbstractButton *button : box.buttons()) {
            if (button->text() == text)
                return qobject_cast<QPushButton *>(button);
        }
        return nullptr;
    }

    RecordingWindowOpener opener;
};

TEST_F(LibraryViewTest, LoadingShowsOnlyUntilThereIsAList)
{
    const auto vm = makeViewModel();
    const auto view = shownView(*vm);
    // No list has been loaded yet, so the placeholder with its progress takes the grid's place.
    vm->setIsLoading(true);
    EXPECT_FALSE(view->showsGrid());
    EXPECT_TRUE(view->placeholder().showsProgress());
    EXPECT_EQ(view->placeholder().description(), "Loading library…");

    finish(vm->loadPapers());
    EXPECT_TRUE(view->showsGrid());
    EXPECT_EQ(shownIds(*view), QStringList({"alpha", "beta", "gamma"}));

    vm->setIsLoading(true); // a reload over a shown list keeps the grid
    EXPECT_TRUE(view->showsGrid());
    vm->setIsLoading(false);
}

TEST_F(LibraryViewTest, EmptyListsSayWhy)
{
    // `loaded` separates the two reasons for an empty list: papers are there but the filter hides
    // them all, or the view model has none. The last case never loads, so its list is empty
    // although three papers are stored.
    struct Case {
        bool loaded;
        QString query;
        QString title, description;
    };
    const QList<Case> cases = {
        {true, "year:1999", "No Matches", "No papers match your filter."},
        {true, "title:zzz author:nobody", "No Matches", "No papers match your filter."},
        {false, "", "No Papers", "Index a folder of PDFs to get started."},
    };
    for (const Case &c : cases) {
        const auto vm = makeViewModel();
        if (c.loaded)
            finish(vm->loadPapers());
        const auto view = shownView(*vm);
        vm->setQueryText(c.query);
        EXPECT_FALSE(view->showsGrid()) << c.query.toStdString();
        EXPECT_FALSE(view->placeholder().showsProgress());
        EXPECT_EQ(view->placeholder().title(), c.title);
        EXPECT_EQ(view->placeholder().description(), c.description);
    }
}

TEST_F(LibraryViewTest, FieldFiltersNarrowTheGrid)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    const auto view = shownView(*vm);
    vm->setQueryText("year:2021");
    EXPECT_EQ(shownIds(*view), QStringList({"beta"}));
    vm->setQueryText("");
    EXPECT_EQ(shownIds(*view), QStringList({"alpha", "beta", "gamma"}));
}

TEST_F(LibraryViewTest, ClicksSelectAndClearTheSelection)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    const auto view = shownView(*vm);
    QWidget *viewport = view->grid().viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, centreOf(*view, "beta"));
    EXPECT_FALSE(vm->selectedPaper()); // the click acts on the next turn of the event loop
    QTRY_VERIFY(vm->selectedPaper().has_value());
    EXPECT_EQ(vm->selectedPaper()->id, "beta");
    EXPECT_TRUE(view->paperModel().index(1).data(PaperListModel::SelectedRole).toBool());

    // Between two cards of a row, and below the last row.
    const QRect alpha = view->grid().cardRect(view->paperModel().index(0));
    for (const QPoint empty : {QPoint(alpha.right() + 10, alpha.center().y()), QPoint(20, viewport->height() - 10)}) {
        // Selected anew for each point; otherwise the second click would find nothing to clear and
        // pass without doing anything.
        vm->setSelectedPaper(vm->papers().at(1));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, empty);
        QTRY_VERIFY(!vm->selectedPaper().has_value());
    }
    EXPECT_FALSE(view->paperModel().index(1).data(PaperListModel::SelectedRole).toBool());
    // None of the single clicks above, on a card or beside one, opened a reader.
    EXPECT_TRUE(opener.readers.isEmpty());
}

TEST_F(LibraryViewTest, DoubleClickOpensOneReaderAtTheStart)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    const auto view = shownView(*vm);
    QTest::mouseDClick(view->grid().viewport(), Qt::LeftButton, {}, centreOf(*view, "beta"));
    QTRY_COMPARE(opener.readers.size(), 1);
    const PDFOpenRequest &request = opener.readers.first();
    EXPECT_FALSE(request.id.isNull());
    EXPECT_EQ(request.url, QUrl::fromLocalFile("/p/beta paper.pdf"));
    // No page is given, which leaves the reader at the start, unlike a request that names one.
    EXPECT_EQ(request.page, std::nullopt);
    EXPECT_EQ(request.paperId, "beta");
    EXPECT_EQ(request.searchText, std::nullopt);
    EXPECT_EQ(request.highlightText, std::nullopt);
    // QTRY_COMPARE stops as soon as the count is 1. Another 20 ms of the event loop give a second
    // request time to show up.
    QTest::qWait(20);
    EXPECT_EQ(opener.readers.size(), 1);
}

TEST_F(LibraryViewTest, ScrollRequestCentresThePaperAndIsClearedAfterASecond)
{
    // Pads the numbers to two digits, so i = 7 gives "p07" and "Paper 07" and text order equals
    // number order. Together with the fixture's three papers the grid holds 63 cards, enough to
    // need scrolling.
    for (int i = 0; i < 60; ++i)
        store({.id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')),
               .title = QStringLiteral("Paper %1").arg(i, 2, 10, QLatin1Char('0')),
               .filepath = "/p/x.pdf"});
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    const auto view = shownView(*vm);
    QScrollBar *bar = view->grid().verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);

    vm->setScrollToId(QStringLiteral("p40"));
    // The request is cleared some time after the scroll, so once it is gone the position can be
    // measured.
    QTRY_VERIFY_WITH_TIMEOUT(!vm->scrollToId().has_value(), 3000);
    const QRect card = view->grid().cardRect(view->paperModel().index(view->paperModel().rowOf("p40")));
    EXPECT_GT(bar->value(), 0);
    // Two pixels allow for rounding when heights are halved. Only a card far enough from both ends
    // can be centred, since the scroll bar stops at its limits.
    EXPECT_NEAR(card.center().y(), view->grid().viewport()->height() / 2, 2);

    // Unknown id: nothing scrolls, and the request still goes away.
    const int scrolled = bar->value();
    vm->setScrollToId(QStringLiteral("not-in-the-grid"));
    QCoreApplication::processEvents();
    // One round of events has passed and the request is still there, so an unknown id is cleared
    // after the delay as well, not at the failed lookup.
    EXPECT_TRUE(vm->scrollToId().has_value());
    QTRY_VERIFY_WITH_TIMEOUT(!vm->scrollToId().has_value(), 3000);
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(LibraryViewTest, MenuOffersTagRemovalOnlyWhileAUserTagIsShown)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    const Paper alpha = vm->papers().at(0);
    const Paper beta = vm->papers().at(1);
    struct Case {
        SidebarItem item;
        Paper paper;
        QStringList texts;
    };
    // The sidebar item decides whether a tag can be removed, not the paper: beta has the tag
    // Physics but gets no such entry under Currently Reading, and alpha gets one for R&D without
    // having that tag. In menu texts a single ampersand marks a shortcut letter, so R&D is written
    // as "R&&D" to be drawn correctly.
    const QList<Case> cases = {
        {SidebarItem::all(), alpha, {"Mark as Currently Reading", "--", "Remove from Library"}},
        {SidebarItem::currentlyReading(), beta, {"Stop Reading", "--", "Remove from Library"}},
        {SidebarItem::recentlyImported(), alpha, {"Mark as Currently Reading", "--", "Remove from Library"}},
        {SidebarItem::tag("Physics"), beta, {"Stop Reading", "Remove from Physics", "--", "Remove from Library"}},
        {SidebarItem::tag("R&D"), alpha, {"Mark as Currently Reading", "Remove from R&&D", "--", "Remove from Library"}},
    };
    for (const Case &c : cases) {
        vm->setCurrentSidebarItem(c.item);
        // Made without a parent, so the unique_ptr is its only owner.
        const std::unique_ptr<QMenu> menu(makePaperCardMenu(*vm, c.paper, nullptr));
        EXPECT_EQ(menuTexts(*menu), c.texts);
        for (const QAction *item : menu->actions())
            EXPECT_TRUE(item->isSeparator() || !item->icon().isNull()) << item->text().toStdString();
    }
}

TEST_F(LibraryViewTest, ContextMenuBelongsToTheCardUnderThePointerOrTheSelectedOne)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    const auto view = shownView(*vm);
    PaperGridView &grid = view->grid();
    QSignalSpy requested(&grid, &PaperGridView::cardMenuRequested);
    // Sends the event straight to the target. A mouse request goes to the viewport with a
    // position; a keyboard request goes to the grid with an empty point, so its card has to come
    // from the selection.
    const auto request = [&](QWidget *target, QContextMenuEvent::Reason reason, QPoint pos) {
        QContextMenuEvent event(reason, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &event);
    };

    request(grid.viewport(), QContextMenuEvent::Mouse, QPoint(3, 3)); // beside the cards
    request(&grid, QContextMenuEvent::Keyboard, QPoint()); // nothing selected
    EXPECT_EQ(requested.count(), 0);

    request(grid.viewport(), QContextMenuEvent::Mouse, centreOf(*view, "beta"));
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), "beta");
    // sendEvent has returned while the menu is open, so the menu does not block in an event loop
    // of its own and can be looked up here.
    QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().first()->text(), "Stop Reading");
    menu->close();

    // Selects alpha after the pointer asked for beta, so the keyboard request shows that it
    // follows the selection and not the last menu.
    vm->setSelectedPaper(vm->papers().at(0));
    request(&grid, QContextMenuEvent::Keyboard, QPoint());
    ASSERT_EQ(requested.count(), 2);
    EXPECT_EQ(requested.at(1).at(0).toString(), "alpha");
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

TEST_F(LibraryViewTest, MenuActionsReachTheLibrary)
{
    const auto vm = makeViewModel();
    // Set before any menu is made, because "Remove from Physics" appears only while that tag is
    // shown. alpha and beta both carry the tag and keep the positions 0 and 1.
    vm->setCurrentSidebarItem(SidebarItem::tag("Physics"));
    finish(vm->loadPapers("Physics"));
    const Paper alpha = vm->papers().at(0);
    const Paper beta = vm->papers().at(1);

    std::unique_ptr<QMenu> menu(makePaperCardMenu(*vm, alpha, nullptr));
    action(*menu, "Mark as Currently Reading")->trigger();
    QTRY_COMPARE(storedTags("alpha"), QStringList({"Physics", "_currently_reading"}));

    menu.reset(makePaperCardMenu(*vm, beta, nullptr));
    action(*menu, "Stop Reading")->trigger();
    QTRY_COMPARE(storedTags("beta"), QStringList({"Physics"}));

    // This copy of alpha dates from before the reading mark was added. The mark must survive the
    // removal, so the stale tags of the copy may not be written back.
    menu.reset(makePaperCardMenu(*vm, alpha, nullptr));
    action(*menu, "Remove from Physics")->trigger();
    QTRY_COMPARE(storedTags("alpha"), QStringList({"_currently_reading"}));
    settle();
}

TEST_F(LibraryViewTest, RemovalAsksFirst)
{
    const auto vm = makeViewModel();
    finish(vm->loadPapers());
    const auto view = shownView(*vm);
    const Paper gamma = vm->papers().at(2);

    // Cancel goes first, while gamma is still there to be removed in the second round.
    for (const QString &choice : {QStringLiteral("Cancel"), QStringLiteral("Remove")}) {
        std::unique_ptr<QMenu> menu(makePaperCardMenu(*vm, gamma, view.get()));
        action(*menu, "Remove from Library")->trigger();
        QMessageBox *box = openMessageBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), "Remove \"Gamma\" from your library?");
        EXPECT_EQ(box->informativeText(), "This will delete the paper's metadata, tags, and AI index. The PDF file "
                                          "itself will not be deleted.");
        // Keeps a title that contains markup from being rendered as rich text.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        // Return on its own picks Cancel, so removal needs a deliberate choice.
        EXPECT_EQ(box->defaultButton(), button(*box, "Cancel"));
        ASSERT_NE(button(*box, choice), nullptr);
        button(*box, choice)->click();
        QTRY_VERIFY(openMessageBox() == nullptr);
        if (choice == "Cancel") {
            // Lets work that the click may have started finish first; otherwise an unchanged list
            // could simply mean that the removal had not happened yet.
            settle();
            EXPECT_EQ(shownIds(*view), QStringList({"alpha", "beta", "gamma"}));
        }
    }
    QTRY_COMPARE(shownIds(*view), QStringList({"alpha", "beta"}));
    // Gone from the stored library too, not just from the grid.
    EXPECT_EQ(library.fetchPaper("gamma"), std::nullopt);
    settle();
}

} // namespace
} // namespace quarrylume::testing
