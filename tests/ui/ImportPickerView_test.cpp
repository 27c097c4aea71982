/*
 * Checks the sheet in which the user chooses which of the found PDFs to import, with clicks and
 * keys sent to real widgets. openSheet hands the URLs to the view model and then turns on
 * showImportPicker, the flag that opens and closes the sheet. The choice can be read in the rows'
 * check marks, the count label, the Select All box and selected(), and the tests compare these
 * with each other. One test goes on to a real import and looks at the papers that end up in the
 * library.
 */
#include "library/LibraryFixture.h"
#include "support/PdfFixture.h"
#include "ui/ImportPickerView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>

namespace quarrylume::testing {
namespace {

class ImportPickerViewTest : public LibraryFixture {
protected:
    // ASSERT macros return from the function and cannot be used in a constructor, so a window that
    // never appears is recorded with EXPECT and the test goes on.
    ImportPickerViewTest()
    {
        window.resize(800, 600);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Five real PDFs in a folder of the scratch space.
    QList<QUrl> writePdfs(const QString &subfolder = QStringLiteral("inbox"))
    {
        const QString dir = folder.scratch() + "/" + subfolder;
        QDir().mkpath(dir);
        QList<QUrl> urls;
        // File names count from 1 and list positions from 0: row 4 is paper-5.pdf.
        for (int i = 1; i <= 5; ++i) {
            const QString path = QStringLiteral("%1/paper-%2.pdf").arg(dir).arg(i);
            PdfFixture pdf;
            pdf.title = QStringLiteral("Paper %1").arg(i);
            pdf.pages = {{wordsText(20)}};
            pdf.writeTo(path);
            urls.append(QUrl::fromLocalFile(path));
        }
        return urls;
    }

    // The sheet exists before the flag is set, so that it can react to the change, and the URLs
    // are set before the flag, so that they are there when it opens. The tests declare the view
    // model ahead of the sheet, which is therefore destroyed first.
    std::unique_ptr<ImportPickerView> openSheet(LibraryViewModel &vm, const QList<QUrl> &urls)
    {
        auto sheet = std::make_unique<ImportPickerView>(vm, &window);
        vm.setDiscoveredPDFs(urls);
        vm.setShowImportPicker(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 2000));
        return sheet;
    }

    static QString selectAllText(ImportPickerView &sheet)
    {
        return sheet.findChild<QCheckBox *>("selectAll")->text();
    }
    static bool selectAllOn(ImportPickerView &sheet) { return sheet.findChild<QCheckBox *>("selectAll")->isChecked(); }
    static QString countText(ImportPickerView &sheet) { return sheet.findChild<QLabel *>("selectedCount")->text(); }
    static QPushButton *importButton(ImportPickerView &sheet)
    {
        return sheet.findChild<QPushButton *>("importSelected");
    }
    // Counts from the items' own data, which is what the list draws, so it can disagree with the
    // count label if the two ever drift apart.
    static int checkedRows(ImportPickerView &sheet)
    {
        auto *rows = sheet.findChild<QListWidget *>("rows");
        int checked = 0;
        for (int row = 0; row < rows->count(); ++row)
            checked += rows->item(row)->data(Qt::CheckStateRole).toInt() == Qt::Checked ? 1 : 0;
        return checked;
    }
    // The click goes to the viewport, whose coordinates visualItemRect uses. It hits the middle of
    // the row, so the whole row has to react and not just its check box. The row must be scrolled
    // into view.
    static void clickRow(ImportPickerView &sheet, int row)
    {
        auto *rows = sheet.findChild<QListWidget *>("rows");
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(rows->item(row)).center());
    }

    // A fixture member, so it outlives the sheet that a test body holds.
    QWidget window;
};

TEST_F(ImportPickerViewTest, OpensWithEveryFileChosen)
{
    const auto vm = makeViewModel();
    const auto sheet = openSheet(*vm, writePdfs());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->size(), QSize(550, 450));
    EXPECT_TRUE(selectAllOn(*sheet));
    EXPECT_EQ(selectAllText(*sheet), "Select All (5 new PDFs found)");
    EXPECT_EQ(countText(*sheet), "5 selected");
    EXPECT_EQ(checkedRows(*sheet), 5);
    EXPECT_TRUE(importButton(*sheet)->isEnabled());
}

TEST_F(ImportPickerViewTest, RowsAndSelectAllChangeTheChoice)
{
    const auto vm = makeViewModel();
    const auto sheet = openSheet(*vm, writePdfs());
    // One row off turns Select All off, and the same row back on turns it on again without the box
    // being touched: it mirrors whether all files are chosen.
    clickRow(*sheet, 2);
    EXPECT_FALSE(selectAllOn(*sheet));
    EXPECT_EQ(countText(*sheet), "4 selected");
    EXPECT_FALSE(sheet->selected().contains(vm->discoveredPDFs().at(2)));
    clickRow(*sheet, 2);
    EXPECT_TRUE(selectAllOn(*sheet));
    EXPECT_EQ(countText(*sheet), "5 selected");

    auto *selectAll = sheet->findChild<QCheckBox *>("selectAll");
    selectAll->click();
    EXPECT_EQ(countText(*sheet), "0 selected");
    EXPECT_EQ(checkedRows(*sheet), 0);
    EXPECT_FALSE(importButton(*sheet)->isEnabled());
    QTest::keyClick(sheet.get(), Qt::Key_Return); // nothing chosen: Return does nothing
    EXPECT_TRUE(sheet->isVisible());
    selectAll->click();
    EXPECT_EQ(countText(*sheet), "5 selected");
    EXPECT_EQ(checkedRows(*sheet), 5);
}

TEST_F(ImportPickerViewTest, NoDiscoveredFilesChooseNothing)
{
    const auto vm = makeViewModel();
    const auto sheet = openSheet(*vm, {});
    // With no files, "all are chosen" would be true in a literal sense; the box has to be off all
    // the same.
    EXPECT_FALSE(selectAllOn(*sheet));
    EXPECT_EQ(selectAllText(*sheet), "Select All (0 new PDFs found)");
    EXPECT_EQ(countText(*sheet), "0 selected");
    EXPECT_FALSE(importButton(*sheet)->isEnabled());
    // A click normally turns a check box on, so finding it off afterwards shows that the sheet put
    // it back.
    sheet->findChild<QCheckBox *>("selectAll")->click();
    EXPECT_FALSE(selectAllOn(*sheet));
    EXPECT_EQ(countText(*sheet), "0 selected");
}

TEST_F(ImportPickerViewTest, EscapeClosesWithoutImportingAndReopeningChoosesAllAgain)
{
    const auto vm = makeViewModel();
    const auto sheet = openSheet(*vm, writePdfs());
    clickRow(*sheet, 0);
    clickRow(*sheet, 1);
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet->isVisible());
    EXPECT_FALSE(vm->showImportPicker());
    EXPECT_FALSE(vm->isImporting());
    // Closing gives up the choice but not the found files, so the sheet can be opened again
    // without a new search.
    EXPECT_EQ(vm->discoveredPDFs().size(), 5);

    vm->setShowImportPicker(true);
    QTRY_VERIFY(sheet->isVisible());
    // Two rows were off when Escape came. The count is 5 and not 3, because each opening starts
    // afresh.
    EXPECT_EQ(countText(*sheet), "5 selected");
    EXPECT_TRUE(selectAllOn(*sheet));
    vm->setShowImportPicker(false); // the window dismisses it
    QTRY_VERIFY(!sheet->isVisible());
}

TEST_F(ImportPickerViewTest, AShowThatIsNoPresentationKeepsTheChoice)
{
    const auto vm = makeViewModel();
    const auto sheet = openSheet(*vm, writePdfs());
    clickRow(*sheet, 0);
    clickRow(*sheet, 3);
    // What a window that comes back from being minimised receives.
    QShowEvent restored;
    // The sheet is not hidden first and showImportPicker is not touched, so this event alone must
    // not reset the choice: 5 files less the 2 clicked leaves 3.
    QApplication::sendEvent(sheet.get(), &restored);
    QApplication::processEvents();
    EXPECT_EQ(countText(*sheet), "3 selected");
    EXPECT_EQ(checkedRows(*sheet), 3);
    EXPECT_FALSE(sheet->selected().contains(vm->discoveredPDFs().at(0)));
    EXPECT_FALSE(sheet->selected().contains(vm->discoveredPDFs().at(3)));
}

TEST_F(ImportPickerViewTest, RowsAreReachedFromTheKeyboardAndSpaceTogglesThem)
{
    const auto vm = makeViewModel();
    const auto sheet = openSheet(*vm, writePdfs());
    auto *rows = sheet->findChild<QListWidget *>("rows");
    // Only a widget in the active window gets the keyboard focus; without this the wait for
    // hasFocus() below could run out.
    QApplication::setActiveWindow(sheet.get());
    auto *selectAll = sheet->findChild<QCheckBox *>("selectAll");
    selectAll->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(selectAll, Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->hasFocus(); }, 2000));
    // Space acts on the current row, so one has to be current as soon as the focus arrives.
    ASSERT_EQ(rows->currentRow(), 0);

    QTest::keyClick(rows, Qt::Key_Space);
    EXPECT_FALSE(sheet->selected().contains(vm->discoveredPDFs().at(0)));
    QTest::keyClick(rows, Qt::Key_Down);
    QTest::keyClick(rows, Qt::Key_Space);
    EXPECT_FALSE(sheet->selected().contains(vm->discoveredPDFs().at(1)));
    EXPECT_EQ(countText(*sheet), "3 selected");
    // Still on row 1, so this puts that file back: 3 becomes 4.
    QTest::keyClick(rows, Qt::Key_Space);
    EXPECT_EQ(countText(*sheet), "4 selected");
    EXPECT_TRUE(sheet->isVisible()); // Space is no button press
}

TEST_F(ImportPickerViewTest, ReturnClosesTheSheetAndImportsTheChosenFiles)
{
    const auto vm = makeViewModel();
    const QList<QUrl> urls = writePdfs();
    const auto sheet = openSheet(*vm, urls);
    clickRow(*sheet, 4);
    // Starts as false, so the test also fails when the import never begins. The signal comes at
    // the end of an import too, hence the check of isImporting(). The lambda runs inside the
    // signal and so sees the state at the very start, when the sheet must already be gone.
    bool closedBeforeImport = false;
    QObject::connect(vm.get(), &LibraryViewModel::isImportingChanged, [&] {
        if (vm->isImporting())
            closedBeforeImport = !sheet->isVisible() && !vm->showImportPicker();
    });
    QTest::keyClick(sheet.get(), Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(closedBeforeImport);
    // The choice is not written back: the found files are still all five.
    EXPECT_EQ(vm->discoveredPDFs(), urls);
    QTRY_VERIFY_WITH_TIMEOUT(!vm->isImporting(), 20000);
    settle();
    QStringList imported;
    for (const Paper &paper : library.fetchPapers(std::nullopt))
        imported.append(QFileInfo(paper.filepath).fileName());
    // Sorted, so that the comparison does not depend on the order in which the papers are fetched.
    // paper-5.pdf is missing because row 4 was switched off.
    imported.sort();
    EXPECT_EQ(imported, QStringList({"paper-1.pdf", "paper-2.pdf", "paper-3.pdf", "paper-4.pdf"}));
}

TEST_F(ImportPickerViewTest, DeepFolderKeepsTheEndOfItsPathVisible)
{
    const QString deep = QStringLiteral("/home/someone/a-very-long-folder-name/another-long-folder-name/"
                                        "the-end-of-the-path/paper.pdf");
    const QFontMetrics metrics(QApplication::font());
    // 10000 pixels are more than this path needs, so it comes back whole and without the file
    // name.
    const QString full = ImportPickerView::elidedFolder(QUrl::fromLocalFile(deep), metrics, 10000);
    EXPECT_EQ(full, "/home/someone/a-very-long-folder-name/another-long-folder-name/the-end-of-the-path");
    // Twice the width of the last folder's name is too little for the whole path but leaves room
    // for that name, a slash and the ellipsis, so the cut has to fall at the start.
    const QString elided = ImportPickerView::elidedFolder(QUrl::fromLocalFile(deep), metrics,
                                                          metrics.horizontalAdvance("the-end-of-the-path") * 2);
    EXPECT_TRUE(elided.startsWith(QChar(0x2026))) << elided.toStdString();
    EXPECT_TRUE(elided.endsWith("/the-end-of-the-path")) << elided.toStdString();
    // The folder of a file at the root is "/", not an empty text.
    EXPECT_EQ(ImportPickerView::elidedFolder(QUrl::fromLocalFile("/paper.pdf"), metrics, 10000), "/");
}

TEST_F(ImportPickerViewTest, MoreRowsThanFitStayWithinTheViewportFromTheFirstPaint)
{
    const auto vm = makeViewModel();
    QList<QUrl> urls;
    for (int i = 1; i <= 8; ++i)
        urls.append(QUrl::fromLocalFile(QStringLiteral("/papers/inbox/paper-%1.pdf").arg(i)));
    const auto sheet = openSheet(*vm, urls);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    auto *rows = sheet->findChild<QListWidget *>("rows");
    // The vertical bar takes its width from the viewport. Rows laid out for the wider viewport
    // would stick out on the right, which the checks below would catch.
    ASSERT_TRUE(rows->verticalScrollBar()->isVisible()); // more rows than fit
    EXPECT_FALSE(rows->horizontalScrollBar()->isVisible());
    // A maximum of 0 means there is nothing to scroll sideways; a hidden bar alone would not prove
    // that.
    EXPECT_EQ(rows->horizontalScrollBar()->maximum(), 0);
    for (int row = 0; row < rows->count(); ++row) {
        const QRect rect = rows->visualItemRect(rows->item(row));
        EXPECT_LE(rect.right(), rows->viewport()->rect().right()) << row;
        // The lower bound keeps rows from passing by being too narrow: in a viewport of 500 pixels
        // they need at least 450.
        EXPECT_GE(rect.width(), rows->viewport()->width() * 9 / 10) << row;
    }
}

} // namespace
} // namespace quarrylume::testing
