/*
 * Checks a dialog that picks files and folders together, and the coroutine that opens it and
 * returns the choice. The first test works the dialog's own list and reads the paths after
 * accepting. The second finds the dialog among the application's windows, rejects it and then
 * awaits the coroutine's answer. Folder contents arrive in the background, so the list is used
 * only after its row count is right.
 */
#include "support/TempDataFolder.h"
#include "ui/DialogImportPicker.h"
#include "ui/ImportPickerDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

class ImportPickerDialogTest : public ::testing::Test {
protected:
    ImportPickerDialogTest()
    {
        root = folder.scratch() + QStringLiteral("/papers");
        QDir().mkpath(root + QStringLiteral("/Folder"));
        // Opening for writing is enough to create the files; they stay empty as only the names
        // matter. The upper-case extension checks that case is ignored, and the text file must be
        // filtered out.
        for (const char *name : {"/One.pdf", "/Two.PDF", "/notes.txt"}) {
            QFile file(root + QLatin1String(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    // The dialog's list, once it shows `expected` entries of the folder.
    QAbstractItemView *shownList(ImportPickerDialog &dialog, int expected)
    {
        dialog.setDirectory(root);
        auto *list = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
        // ASSERT_NE cannot be used in a function that returns a value, so a missing list is
        // reported here and the caller checks for null.
        EXPECT_NE(list, nullptr);
        if (!list)
            return nullptr;
        // The root index is read anew on each pass because the rows come in while the event loop
        // runs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == expected; }, 5000));
        return list;
    }

    // Select without Clear adds each match to the rows already selected. A name that is not in the
    // list is passed over silently.
    void select(QAbstractItemView &list, const QStringList &names)
    {
        const QAbstractItemModel &model = *list.model();
        for (int row = 0; row < model.rowCount(list.rootIndex()); ++row) {
            const QModelIndex index = model.index(row, 0, list.rootIndex());
            if (names.contains(index.data().toString()))
                list.selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    TempDataFolder folder;
    QString root;
};

TEST_F(ImportPickerDialogTest, ChoosesFilesAndFoldersTogether)
{
    ImportPickerDialog dialog;
    dialog.show();
    QAbstractItemView *list = shownList(dialog, 3); // Folder, One.pdf, Two.PDF; not notes.txt
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    select(*list, {"Folder", "Two.PDF"});
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QStringList chosen = dialog.chosenPaths();
    // Sorted so that the comparison does not depend on the order of selection.
    chosen.sort();
    EXPECT_EQ(chosen, QStringList({root + "/Folder", root + "/Two.PDF"}));
}

TEST_F(ImportPickerDialogTest, PickerGivesNothingWhenCancelled)
{
    DialogImportPicker picker(nullptr);
    // The task is kept so that its result can be awaited after the dialog is rejected.
    QCoro::Task<std::optional<QStringList>> choosing = picker.choose();
    ImportPickerDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                // Only a visible dialog counts, so one that has not been shown yet is not rejected
                // too early.
                if (auto *found = qobject_cast<ImportPickerDialog *>(widget); found && found->isVisible())
                    dialog = found;
            }
            return dialog != nullptr;
        },
        5000));
    dialog->reject();
    const std::optional<QStringList> chosen = QCoro::waitFor(std::move(choosing));
    // Tests that the optional is empty; a list without paths would still count as a value and fail
    // here.
    EXPECT_FALSE(chosen);
}

} // namespace
} // namespace quarrylume::testing
