/*
 * Drives the library's sidebar as a user would, with clicks, keys, context menu actions, dialogs
 * and drags, and checks the outcome in the view, the view model and the stored papers. Each test
 * starts from three loaded papers with four tags and a sidebar placed in a shown window. Changes
 * to the library finish asynchronously, so expected effects are polled for up to five seconds.
 * Where nothing may happen, the tests settle the worker pools first and then check that the stored
 * data is unchanged.
 */
#include "UiTesting.h"

#include "ui/LibraryAlertsModifier.h"
#include "ui/SidebarListView.h"
#include "ui/SidebarModel.h"
#include "ui/SidebarView.h"
#include "ui/TextFieldAlert.h"
#include "ui/TrashZone.h"

#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

namespace quarrylume::testing {
namespace {

// The base constructor has already filled the view model and waited for its tags, so the sidebar
// is built over complete data.
class SidebarViewTest : public UiLibraryTest {
protected:
    SidebarViewTest()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(sidebar);
        // The window's side of the selection binding.
        QObject::connect(vm.get(), &LibraryViewModel::currentSidebarItemChanged, sidebar,
                         [this] { sidebar->setSelection(vm->currentSidebarItem()); });
        window.show();
    }

    // Texts of all rows from top to bottom, section headers included, so row numbers in the tests
    // count headers too.
    QStringList rowTexts() const
    {
        QStringList texts;
        const SidebarModel &model = *sidebar->model();
        for (int row = 0; row < model.rowCount(); ++row)
            texts.append(model.index(row).data().toString());
        return texts;
    }

    // Gives an invalid index for an item without a row, such as a tag that is gone.
    QModelIndex rowOf(const SidebarItem &item) const { return sidebar->model()->indexOf(item); }
    // The point is in viewport coordinates, so events using it must go to the list's viewport. The
    // item needs a row; otherwise there is no rectangle to aim at.
    QPoint centreOf(const SidebarItem &item) const { return sidebar->list()->visualRect(rowOf(item)).center(); }
    // Reads the list's own selection model rather than sidebar->selection(), so tests can tell the
    // painted highlight from the logical selection. Invalid when no row is selected.
    QModelIndex highlighted() const
    {
        const QModelIndexList rows = sidebar->list()->selectionModel()->selectedIndexes();
        return rows.isEmpty() ? QModelIndex() : rows.first();
    }

    TextFieldAlert *textAlertTitled(const QString &title) { return dialogTitled<TextFieldAlert>(window, title); }

    // The context menu's action of a tag row.
    void chooseInContextMenu(const QString &tag, const QString &action)
    {
        // The action is triggered directly, so no popup has to be opened or closed. Each call also
        // checks the labels and icons of the whole menu; an action text that matches nothing
        // triggers nothing.
        QMenu *menu = sidebar->tagContextMenu(tag);
        QStringList texts;
        for (QAction *item : menu->actions()) {
            texts.append(item->text());
            EXPECT_FALSE(item->icon().isNull()) << item->text().toStdString(); // on a bare system too
        }
        EXPECT_EQ(texts, QStringList({"Rename", "Delete"}));
        for (QAction *item : menu->actions()) {
            if (item->text() == action)
                item->trigger();
        }
        menu->deleteLater();
    }

    // This initializer runs after the base constructor, when vm is already set. The window owns
    // the sidebar, and as a base member declared after vm it is destroyed first, so the sidebar is
    // gone before its view model.
    SidebarView *sidebar = new SidebarView(*vm, &window);
};

TEST_F(SidebarViewTest, ListsTheFixedItemsAndTheTagsVerbatim)
{
    // Library, Smart Tags and Tags are headers, which puts them at rows 0, 2 and 5; the user's
    // tags start at row 6.
    QStringList expected = {"Library", "All Papers", "Smart Tags", "Currently Reading", "Recently Imported", "Tags"};
    expected += vm->allTags();
    EXPECT_EQ(rowTexts(), expected);
    // This name would come out changed if it were treated as a format string or if "&" were taken
    // as a mnemonic mark.
    EXPECT_TRUE(vm->allTags().contains("50% & %1"));

    const SidebarModel &model = *sidebar->model();
    // The mask combines both flags, so the check fails if a header has either of them.
    for (int header : {0, 2, 5})
        EXPECT_FALSE(model.flags(model.index(header)) & (Qt::ItemIsSelectable | Qt::ItemIsDropEnabled)) << header;
    EXPECT_TRUE(model.flags(rowOf(SidebarItem::all())) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model.flags(rowOf(SidebarItem::currentlyReading())) & Qt::ItemIsDropEnabled);
    // Recently Imported is the one fixed item here that refuses drops; a later test sends it a
    // valid paper.
    EXPECT_FALSE(model.flags(rowOf(SidebarItem::recentlyImported())) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model.flags(rowOf(SidebarItem::tag("Physics"))) & Qt::ItemIsDropEnabled);
    EXPECT_EQ(sidebar->windowTitle(), "Quarrylume");

    // Without user tags the Tags section and its "plus" button are gone.
    vm->setAllTags({});
    // The first five rows remain: the Tags header at index 5 disappears together with the tags.
    EXPECT_EQ(rowTexts(), expected.mid(0, 5));
    EXPECT_EQ(sidebar->newTagButton(), nullptr);
    // The accessor must be null at once, while the button itself gets time to leave the object
    // tree.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->findChild<QToolButton *>("newTagButton") == nullptr; }, 5000));
}

TEST_F(SidebarViewTest, SelectionFollowsClicksAndTheHighlightFollowsTheSelection)
{
    EXPECT_EQ(highlighted(), rowOf(SidebarItem::all()));
    QSignalSpy changes(sidebar, &SidebarView::selectionChanged);
    QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, {}, centreOf(SidebarItem::tag("Biology")));
    EXPECT_EQ(sidebar->selection(), SidebarItem::tag("Biology"));
    EXPECT_EQ(changes.size(), 1);

    // Headers cannot be chosen; the selection stays.
    QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, {},
                      sidebar->list()->visualRect(sidebar->model()->index(2)).center());
    EXPECT_EQ(sidebar->selection(), SidebarItem::tag("Biology"));
    EXPECT_EQ(highlighted(), rowOf(SidebarItem::tag("Biology")));

    // The arrow keys pass over the headers.
    sidebar->setSelection(SidebarItem::all());
    sidebar->list()->setFocus();
    // From All Papers at row 1 the key skips the header at row 2 and lands on Currently Reading at
    // row 3. Below, it goes from row 4 over the header at row 5 to the first tag.
    QTest::keyClick(sidebar->list(), Qt::Key_Down);
    EXPECT_EQ(sidebar->selection(), SidebarItem::currentlyReading());
    sidebar->setSelection(SidebarItem::recentlyImported());
    QTest::keyClick(sidebar->list(), Qt::Key_Down);
    EXPECT_EQ(sidebar->selection(), SidebarItem::tag(vm->allTags().first()));
    sidebar->setSelection(SidebarItem::tag("Biology"));

    // A reload of the tags keeps the highlight; a tag that is gone has none.
    vm->setAllTags({"Biology", "Zoology"});
    // rowOf is looked up again after the reload, so this compares with Biology's new row and not
    // its old one.
    EXPECT_EQ(highlighted(), rowOf(SidebarItem::tag("Biology")));
    sidebar->setSelection(SidebarItem::tag("Gone"));
    EXPECT_FALSE(highlighted().isValid());
    // One click, two key presses and four setSelection calls make seven. The click on a header and
    // the reload of the tags add none.
    EXPECT_EQ(changes.size(), 7);
}

TEST_F(SidebarViewTest, NewTagCreatesTheNameAsTypedAndEmptiesTheField)
{
    ASSERT_NE(sidebar->newTagButton(), nullptr);
    sidebar->newTagButton()->click();
    TextFieldAlert *alert = textAlertTitled("New Tag");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->field()->placeholderText(), "Tag Name");
    EXPECT_TRUE(showsLabel(*alert, "Enter a name for the new tag."));
    typeInto(*alert->field(), "  Reading list ");
    // The pending name keeps the blanks exactly as typed; the tag stored below has them trimmed
    // from both ends.
    EXPECT_EQ(sidebar->newTagName(), "  Reading list ");
    ASSERT_TRUE(clickButton(*alert, "Create"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->allTags().contains("Reading list"); }, 5000));
    // Kept as the baseline for the empty "Create" below, which must leave the stored tags exactly
    // as they are.
    const QStringList withTheNewTag = library.fetchAllTags();
    EXPECT_TRUE(withTheNewTag.contains("Reading list"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->newTagName().isEmpty(); }, 5000));

    // "Create" with an empty field: nothing is created, the name stays empty.
    sidebar->newTagButton()->click();
    alert = textAlertTitled("New Tag");
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().isEmpty());
    ASSERT_TRUE(clickButton(*alert, "Create"));
    // Polling cannot prove that nothing happens, so any write that was started gets to finish
    // before the comparison.
    settle();
    EXPECT_EQ(library.fetchAllTags(), withTheNewTag);

    // "Cancel" empties the name at once.
    sidebar->newTagButton()->click();
    alert = textAlertTitled("New Tag");
    ASSERT_NE(alert, nullptr);
    typeInto(*alert->field(), "Draft");
    QTest::keyClick(alert, Qt::Key_Escape);
    // No wait here: cancelling starts no work in the library, so the name and the alert must be
    // gone as soon as the key is handled.
    EXPECT_TRUE(sidebar->newTagName().isEmpty());
    EXPECT_EQ(sidebar->newTagAlert(), nullptr);
}

TEST_F(SidebarViewTest, RenameOpensFilledAndRenamesTheTagEverywhere)
{
    // Physics is made current in both the sidebar and the view model, so the rename has to carry
    // the selection and the highlight over to the new name.
    sidebar->setSelection(SidebarItem::tag("Physics"));
    vm->setCurrentSidebarItem(SidebarItem::tag("Physics"));
    chooseInContextMenu("Physics", "Rename");
    TextFieldAlert *alert = textAlertTitled("Rename Tag");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Physics");
    EXPECT_EQ(alert->field()->placeholderText(), "New Tag Name");
    EXPECT_EQ(sidebar->renameOldName(), "Physics");

    typeInto(*alert->field(), "Quantum");
    ASSERT_TRUE(clickButton(*alert, "Rename"));
    // The stored paper is polled first because the rename runs asynchronously; the sidebar's state
    // may follow later and gets waits of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedTags("alpha").contains("Quantum"); }, 5000));
    EXPECT_FALSE(storedTags("alpha").contains("Physics"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->selection() == SidebarItem::tag("Quantum"); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return highlighted() == rowOf(SidebarItem::tag("Quantum")); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->renameOldName().isEmpty(); }, 5000));
    EXPECT_TRUE(sidebar->renameNewName().isEmpty());

    // "Cancel" empties both names and renames nothing.
    chooseInContextMenu("Biology", "Rename");
    alert = textAlertTitled("Rename Tag");
    ASSERT_NE(alert, nullptr);
    typeInto(*alert->field(), "Life");
    ASSERT_TRUE(clickButton(*alert, "Cancel"));
    EXPECT_TRUE(sidebar->renameOldName().isEmpty());
    EXPECT_TRUE(sidebar->renameNewName().isEmpty());
    settle();
    // Gamma carries Biology as its only tag, so the whole list can be compared.
    EXPECT_EQ(storedTags("gamma"), QStringList({"Biology"}));
}

TEST_F(SidebarViewTest, RenameMessageKeepsTheNameVerbatim)
{
    chooseInContextMenu("50% & %1", "Rename");
    TextFieldAlert *alert = textAlertTitled("Rename Tag");
    ASSERT_NE(alert, nullptr);
    // showsLabel wants the exact text in a plain-text label, so a "%1" replaced inside the name
    // would fail here.
    EXPECT_TRUE(showsLabel(*alert, "Enter a new name for \"50% & %1\". This will update all associated papers."));
    ASSERT_TRUE(clickButton(*alert, "Cancel"));
}

TEST_F(SidebarViewTest, AnOpenAlertNamesTheTagChosenNext)
{
    chooseInContextMenu("Physics", "Rename");
    // Chosen while the first alert is still unanswered. The message, the prefilled field and the
    // tag that gets renamed must all switch to Biology.
    chooseInContextMenu("Biology", "Rename");
    TextFieldAlert *rename = textAlertTitled("Rename Tag");
    ASSERT_NE(rename, nullptr);
    EXPECT_TRUE(showsLabel(*rename, "Enter a new name for \"Biology\". This will update all associated papers."));
    EXPECT_FALSE(showsLabel(*rename, "Enter a new name for \"Physics\". This will update all associated papers."));
    EXPECT_EQ(rename->text(), "Biology");
    typeInto(*rename->field(), "Life");
    ASSERT_TRUE(clickButton(*rename, "Rename"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedTags("gamma") == QStringList({"Life"}); }, 5000));
    // Alpha keeping Physics shows that the answer did not act on the tag chosen first.
    EXPECT_TRUE(storedTags("alpha").contains("Physics"));

    chooseInContextMenu("Physics", "Delete");
    // The same overlap for deletion. The rename above has turned gamma's Biology into Life, so
    // Life is the tag to remove.
    chooseInContextMenu("Life", "Delete");
    auto *remove = dialogTitled<QMessageBox>(window, "Delete Tag");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->informativeText(), "Are you sure you want to delete the tag \"Life\"? This will remove it "
                                         "from all papers but won't delete the papers themselves.");
    ASSERT_TRUE(clickButton(*remove, "Delete"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedTags("gamma").isEmpty(); }, 5000));
    EXPECT_TRUE(storedTags("alpha").contains("Physics"));
}

TEST_F(SidebarViewTest, DeleteAsksAndRemovesTheTagFromAllPapers)
{
    chooseInContextMenu("Biology", "Delete");
    auto *box = dialogTitled<QMessageBox>(window, "Delete Tag");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(), "Are you sure you want to delete the tag \"Biology\"? This will remove it from "
                                      "all papers but won't delete the papers themselves.");
    // The roles matter beyond looks: Escape must lead to Cancel, so that dismissing the box
    // deletes nothing.
    EXPECT_EQ(box->buttonRole(buttonLabelled(*box, "Delete")), QMessageBox::DestructiveRole);
    EXPECT_EQ(box->escapeButton(), buttonLabelled(*box, "Cancel"));
    ASSERT_TRUE(clickButton(*box, "Cancel"));
    EXPECT_TRUE(sidebar->deleteTagName().isEmpty());
    settle();
    EXPECT_EQ(storedTags("gamma"), QStringList({"Biology"}));

    chooseInContextMenu("Biology", "Delete");
    // Only a visible dialog is returned, so the cancelled box is passed over even if it has not
    // been destroyed yet.
    box = waitForDialog<QMessageBox>(window);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickButton(*box, "Delete"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedTags("gamma").isEmpty(); }, 5000));
    // The view model's tag list is polled separately from the stored paper, as it may be refreshed
    // later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vm->allTags().contains("Biology"); }, 5000));
    EXPECT_TRUE(sidebar->deleteTagName().isEmpty());
    // Deleting the tag leaves gamma itself in the library, now without tags.
    EXPECT_TRUE(library.fetchPaper("gamma").has_value());
}

TEST_F(SidebarViewTest, ADroppedPaperIsTaggedAndItsRowSelected)
{
    const auto data = makePaperMimeData(stored("beta"));
    QWidget &viewport = *sidebar->list()->viewport();
    // The drag has to come before the drop: it is what marks the row as drop target, and the drop
    // must clear that mark again.
    ASSERT_TRUE(dragOver(viewport, centreOf(SidebarItem::tag("Physics")), *data));
    EXPECT_EQ(sidebar->list()->dropTarget(), rowOf(SidebarItem::tag("Physics")));
    ASSERT_TRUE(drop(viewport, centreOf(SidebarItem::tag("Physics")), *data));
    EXPECT_FALSE(sidebar->list()->dropTarget().isValid());
    // Beta starts with "Untagged" and must end with Physics alone, so the first real tag replaces
    // that one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedTags("beta") == QStringList({"Physics"}); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sidebar->selection() == SidebarItem::tag("Physics"); }, 5000));
    EXPECT_EQ(highlighted(), rowOf(SidebarItem::tag("Physics")));

    // Currently Reading takes papers too.
    const auto reading = makePaperMimeData(stored("alpha"));
    ASSERT_TRUE(dragOver(viewport, centreOf(SidebarItem::currentlyReading()), *reading));
    ASSERT_TRUE(drop(viewport, centreOf(SidebarItem::currentlyReading()), *reading));
    // Currently Reading is kept as an ordinary stored tag under this reserved name.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedTags("alpha").contains("_currently_reading"); }, 5000));
}

TEST_F(SidebarViewTest, DropsThatDoNotDecodeOrLandOutsideTargetsAreRefused)
{
    QWidget &viewport = *sidebar->list()->viewport();
    // One payload has the paper MIME type but a number as its id; the other is plain text that
    // merely spells a paper's id.
    const auto broken = undecodablePaperData();
    QMimeData text;
    text.setText(QStringLiteral("alpha"));
    for (const QMimeData *data : {static_cast<const QMimeData *>(broken.get()), static_cast<const QMimeData *>(&text)}) {
        EXPECT_FALSE(dragOver(viewport, centreOf(SidebarItem::tag("Physics")), *data));
        // The drop is sent although the drag was refused, so the drop handling must reject the
        // data on its own.
        EXPECT_FALSE(drop(viewport, centreOf(SidebarItem::tag("Physics")), *data));
        dragLeave(viewport);
    }

    const auto data = makePaperMimeData(stored("beta"));
    const QPoint header = sidebar->list()->visualRect(sidebar->model()->index(0)).center();
    // The data is valid this time and only the place is wrong: an item that takes no drops, and
    // the header at row 0.
    for (const QPoint &at : {centreOf(SidebarItem::recentlyImported()), header}) {
        EXPECT_FALSE(dragOver(viewport, at, *data));
        EXPECT_FALSE(sidebar->list()->dropTarget().isValid());
        EXPECT_FALSE(drop(viewport, at, *data));
        dragLeave(viewport);
    }
    settle();
    EXPECT_EQ(storedTags("beta"), QStringList({"Untagged"}));
    // An accepted drop on a tag selects its row, so an unchanged current item is further evidence
    // that nothing was taken.
    EXPECT_EQ(vm->currentSidebarItem(), SidebarItem::all());
}

TEST_F(SidebarViewTest, TrashAsksBeforeRemovingADroppedPaper)
{
    LibraryAlertsModifier alerts(*vm, &window);
    TrashZone &trash = *sidebar->trashZone();
    // The trash zone receives its events itself, so the point is in its own coordinates, not those
    // of a list viewport.
    const QPoint centre = trash.rect().center();

    const auto broken = undecodablePaperData();
    EXPECT_FALSE(dragOver(trash, centre, *broken));
    EXPECT_FALSE(vm->trashTargeted());
    EXPECT_FALSE(drop(trash, centre, *broken));
    EXPECT_FALSE(vm->confirmDeletePaper());

    const auto data = makePaperMimeData(stored("gamma"));
    ASSERT_TRUE(dragOver(trash, centre, *data));
    EXPECT_TRUE(vm->trashTargeted());
    // Leaving without a drop must reset the targeted state, which is why the drag is repeated
    // before the real drop.
    dragLeave(trash);
    EXPECT_FALSE(vm->trashTargeted());

    ASSERT_TRUE(dragOver(trash, centre, *data));
    ASSERT_TRUE(drop(trash, centre, *data));
    EXPECT_FALSE(vm->trashTargeted());
    // The drop merely records the paper to confirm; the removal waits for the dialog's answer.
    EXPECT_EQ(vm->confirmDeletePaper(), stored("gamma"));
    auto *box = dialogTitled<QMessageBox>(window, "Remove from Library?");
    ASSERT_NE(box, nullptr);
    settle();
    EXPECT_TRUE(library.fetchPaper("gamma").has_value()); // nothing removed before the answer
    ASSERT_TRUE(clickButton(*box, "Remove"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !library.fetchPaper("gamma").has_value(); }, 5000));
}

} // namespace
} // namespace quarrylume::testing
