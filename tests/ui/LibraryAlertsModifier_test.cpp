/*
 * Drives the message boxes that a modifier raises over a window when optional properties of the
 * view model get a value. A test sets a property, finds the box by its title, presses a button and
 * checks that the property is empty again, so the view model is both the way in and the main thing
 * to read back. Two tests skip the boxes and check the message texts through static functions.
 * Closing a box and deleting a paper may finish on a later turn of the event loop, hence the
 * settle and qWaitFor calls before the store or the window is examined.
 */
#include "UiTesting.h"

#include "ui/LibraryAlertsModifier.h"

#include <QMessageBox>
#include <QPushButton>

namespace quarrylume::testing {
namespace {

class LibraryAlertsTest : public UiLibraryTest {
protected:
    // Member initializers run before this body, so alerts is attached to the window while it is
    // still hidden.
    LibraryAlertsTest() { window.show(); }

    QMessageBox *alertTitled(const QString &title) { return dialogTitled<QMessageBox>(window, title); }

    static QString messageOf(const QMessageBox &box) { return box.informativeText(); }

    bool isStored(const QString &id) { return library.fetchPaper(id).has_value(); }

    // A member of the derived class is destroyed before the members of the base, so the modifier
    // goes before the view model and the window it was given.
    LibraryAlertsModifier alerts{*vm, &window};
};

TEST_F(LibraryAlertsTest, ImportSummaryCountsFilesAndErrors)
{
    // The counts go in as plain digits: 1 still reads "1 files" and 1234 has no group separator.
    // The errors paragraph is left out when nothing failed, while the first sentence stays even
    // for 0 files.
    const struct {
        qsizetype indexed;
        qsizetype failed;
        QString message;
    } cases[] = {
        {12, 0, "12 files successfully indexed."},
        {10, 2, "10 files successfully indexed.\n\n2 errors occurred."},
        {0, 0, "0 files successfully indexed."},
        {1, 1, "1 files successfully indexed.\n\n1 errors occurred."},
        {1234, 0, "1234 files successfully indexed."},
    };
    for (const auto &c : cases) {
        IndexFilesResponse result;
        for (qsizetype i = 0; i < c.indexed; ++i)
            result.indexed.append(QStringLiteral("/p/%1.pdf").arg(i));
        // Errors are keyed by path, so the names must differ: for {10, 2} the keys /p/bad0.pdf and
        // /p/bad1.pdf give two entries, where one repeated name would give one.
        for (qsizetype i = 0; i < c.failed; ++i)
            result.errors.insert(QStringLiteral("/p/bad%1.pdf").arg(i), QStringLiteral("broken"));
        EXPECT_EQ(LibraryAlertsModifier::importCompleteMessage(result), c.message);
    }
}

TEST_F(LibraryAlertsTest, InformationAlertsShowTheirTextVerbatimAndClearTheirPropertyWhenClosed)
{
    IndexFilesResponse imported{.indexed = {"/p/a.pdf", "/p/b.pdf"}, .errors = {{"/p/c.pdf", "damaged"}}};
    vm->setLastImportResult(imported);
    QMessageBox *box = alertTitled("Import Complete");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageOf(*box), "2 files successfully indexed.\n\n1 errors occurred.");
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(clickButton(*box, "OK"));
    EXPECT_FALSE(vm->lastImportResult());

    // Each part of this text catches a different kind of processing: the tag would vanish if read
    // as rich text, the ampersand could become a mnemonic, and %1 could be filled in by a later
    // arg call.
    const QString markup = QStringLiteral("<b>disk</b> full & 100% %1");
    vm->setErrorMessage(markup);
    box = alertTitled("Notice");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageOf(*box), markup);
    EXPECT_TRUE(showsLabel(*box, markup));
    QTest::keyClick(box, Qt::Key_Escape); // the one button answers Escape too
    EXPECT_FALSE(vm->errorMessage());
    // The next box has the same title, so this one must be gone first, or the lookup below could
    // find the old box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return noDialogUp<QMessageBox>(window); }, 5000));

    vm->setErrorMessage(markup); // the same text again brings it up again
    box = alertTitled("Notice");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickButton(*box, "OK"));

    vm->setRetagResult(QStringLiteral("Retagged 3 papers."));
    box = alertTitled("Retag Complete");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageOf(*box), "Retagged 3 papers.");
    ASSERT_TRUE(clickButton(*box, "OK"));
    EXPECT_FALSE(vm->retagResult());
}

TEST_F(LibraryAlertsTest, CancellingRemovalKeepsThePaper)
{
    vm->setConfirmDeletePaper(stored("beta"));
    QMessageBox *box = alertTitled("Remove from Library?");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageOf(*box), "This will remove \"Beta\" from the library and its index. The PDF file itself will "
                               "not be deleted.");
    // Return and Escape both keep the paper.
    EXPECT_EQ(static_cast<QAbstractButton *>(box->defaultButton()), buttonLabelled(*box, "Cancel"));
    EXPECT_EQ(box->escapeButton(), buttonLabelled(*box, "Cancel"));
    EXPECT_EQ(box->buttonRole(buttonLabelled(*box, "Remove")), QMessageBox::DestructiveRole);
    QTest::keyClick(box, Qt::Key_Escape);
    // The property is already empty here, before more events run. Only after settle does the paper
    // still being stored mean something, as a removal would need time to reach the store.
    EXPECT_FALSE(vm->confirmDeletePaper());
    settle();
    EXPECT_TRUE(isStored("beta"));
    EXPECT_EQ(vm->papers().size(), 3);
}

TEST_F(LibraryAlertsTest, RemoveDeletesThePaperNamedInTheAlert)
{
    vm->setConfirmDeletePaper(stored("gamma"));
    QMessageBox *box = alertTitled("Remove from Library?");
    ASSERT_NE(box, nullptr);
    vm->setSelectedPaper(stored("alpha")); // what is selected by then does not matter
    ASSERT_TRUE(clickButton(*box, "Remove"));
    EXPECT_FALSE(vm->confirmDeletePaper());
    // The click starts the removal but the list shrinks later, from three papers to two, so the
    // store is examined after this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->papers().size() == 2; }, 5000));
    EXPECT_FALSE(isStored("gamma"));
    EXPECT_TRUE(isStored("alpha"));
    EXPECT_TRUE(isStored("beta"));
}

TEST_F(LibraryAlertsTest, RemovalQuestionKeepsTitlesVerbatim)
{
    Paper untitled = stored("alpha");
    untitled.title.clear();
    // An empty title leaves an empty pair of quotes; no substitute such as a file name is put in.
    EXPECT_EQ(LibraryAlertsModifier::removeConfirmationMessage(untitled),
              "This will remove \"\" from the library and its index. The PDF file itself will not be deleted.");
    // Place markers in a title must survive being put into the message. A further arg call on the
    // finished text would replace the %1 that came from the title.
    untitled.title = QStringLiteral("%1 of %2 & <i>x</i>");
    EXPECT_EQ(LibraryAlertsModifier::removeConfirmationMessage(untitled),
              "This will remove \"%1 of %2 & <i>x</i>\" from the library and its index. The PDF file itself will "
              "not be deleted.");
}

TEST_F(LibraryAlertsTest, OneAlertAtATimeInTheirOrder)
{
    vm->setConfirmDeletePaper(stored("alpha"));
    QMessageBox *box = alertTitled("Remove from Library?");
    ASSERT_NE(box, nullptr);
    // The error is set before the import result, yet the import alert comes first below. Waiting
    // alerts are therefore taken in a fixed order of kinds, not in the order in which their
    // properties were set.
    vm->setErrorMessage(QStringLiteral("Failed to load"));
    // A response without files or errors is still a value, so it raises an alert that reports 0
    // files.
    vm->setLastImportResult(IndexFilesResponse{});
    settle();
    EXPECT_EQ(alerts.presentedAlert(), box); // the one that is up stays up
    ASSERT_TRUE(clickButton(*box, "Cancel"));

    box = alertTitled("Import Complete");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickButton(*box, "OK"));
    box = alertTitled("Notice");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(clickButton(*box, "OK"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return noDialogUp<QMessageBox>(window); }, 5000));
    settle();
    EXPECT_TRUE(isStored("alpha"));
}

TEST_F(LibraryAlertsTest, AlertGoesWhenItsPropertyIsClearedElsewhere)
{
    vm->setErrorMessage(QStringLiteral("Failed"));
    ASSERT_NE(alertTitled("Notice"), nullptr);
    // No button is pressed here: emptying the property from outside has to close the box, and
    // presentedAlert must then be null so that it does not refer to a closed box.
    vm->setErrorMessage(std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return noDialogUp<QMessageBox>(window); }, 5000));
    EXPECT_EQ(alerts.presentedAlert(), nullptr);
}

} // namespace
} // namespace quarrylume::testing
