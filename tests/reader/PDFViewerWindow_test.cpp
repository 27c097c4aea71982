/*
 * Drives the real reader window through its actions, page field and bookmark dialog, and checks
 * the result in the view, the session and the stored rows. A test opens a window on a request and
 * waits until its document is loaded; selecting text then enables the bookmark action, whose
 * dialog leads to a save on the pool. The end of a save is told by a signal, and a stored bookmark
 * also by a shared event, so both are watched before Save is pressed. Two rules of the window,
 * field width and page input, are tested without opening one.
 */
#include "reader/PDFViewerWindow.h"

#include "ReaderWindowFixture.h"
#include "model/BookmarkEvents.h"
#include "reader/PDFKitView.h"
#include "reader/PDFReaderPane.h"
#include "reader/PDFViewerController.h"
#include "reader/PdfView.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <limits>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

// The window is a plain pointer owned by the test, because its lifetime has to end before the pool
// is drained and before the services in the base class are destroyed. It is null until a test
// opens one, and deleting null does nothing.
class ReaderWindowTest : public ReaderWindowFixture {
protected:
    ~ReaderWindowTest() override
    {
        delete window;
        pool.waitForDone();
    }

    // A shown window whose document is in its view.
    PDFViewerWindow &open(const PDFOpenRequest &opened)
    {
        window = new PDFViewerWindow(opened, services());
        // Closing must not delete the window, since the destructor does that and tests still use
        // the pointer after close().
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(900, 700);
        window->show();
        // Two separate waits: the page count is published by the controller, the finished flag by
        // the host of the view, and neither is taken as proof of the other.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->controller().pageCount() == PAGE_COUNT; }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->pane()->documentHost()->hasFinishedLoading(); }, 10000));
        return *window;
    }

    PdfView &view() const { return *window->controller().pdfView(); }

    void submitPage(const QString &text)
    {
        // setText replaces what is there, and Return submits it as a user would. The turn of the
        // loop afterwards lets the page report reach the field.
        window->pageField()->setText(text);
        QTest::keyClick(window->pageField(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    QDialog &openBookmarkDialog()
    {
        // Triggering a disabled action does nothing, so this check points to the real cause when
        // no dialog appears.
        EXPECT_TRUE(window->bookmarkAction()->isEnabled());
        window->bookmarkAction()->trigger();
        // trigger() returns while the dialog is still open, so the test can fill it in. The
        // reference is meant for use before a button is pressed.
        QDialog *dialog = window->bookmarkDialog();
        EXPECT_TRUE(dialog);
        return *dialog;
    }

    static QLineEdit &labelField(QDialog &dialog)
    {
        return *dialog.findChild<QLineEdit *>(QStringLiteral("bookmarkLabelField"));
    }

    static void press(QDialog &dialog, const QString &title)
    {
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == title) {
                button->click();
                // Leaves at once: the click may close the dialog, and the remaining buttons are of
                // no interest.
                return;
            }
        }
        ADD_FAILURE() << "no button " << title.toStdString();
    }

    // Selects the first line of `firstPage` through the first line of `lastPage`.
    void selectLines(int firstPage, int lastPage)
    {
        const auto document = view().document();
        // Seventeen characters are exactly "Page 4 first line", so this covers the whole line
        // while the page number has one digit. Page indexes start at 0 here.
        auto selection = document->selectionForRange(firstPage, 0, 17);
        for (int page = firstPage + 1; page <= lastPage; ++page)
            selection->addSelection(*document->selectionForRange(page, 0, 17));
        view().setCurrentSelection(selection);
    }

    PDFViewerWindow *window = nullptr;
};

} // namespace

TEST(ReaderWindowRules, PageFieldWidthFollowsTheDigitsOfThePageCount)
{
    // The expected widths are 9 for each digit plus 4: 12 has two digits, giving 2 * 9 + 4 = 22. A
    // count of 0 is still one digit wide, 13.
    const std::pair<qint64, int> cases[] = {{0, 13}, {9, 13}, {10, 22}, {12, 22}, {99, 22}, {100, 31}, {999, 31},
                                            {1000, 40}, {9999, 40}};
    for (const auto &[count, width] : cases)
        EXPECT_EQ(PDFViewerWindow::pageFieldWidth(count), width) << count;
}

TEST(ReaderWindowRules, PageInputIsAWholeSignedDecimalNumber)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    // The text must be one optional sign and ASCII digits, with nothing around them, and must fit
    // a signed 64-bit integer; one step past either end gives no number. Negative values do parse,
    // so whether the page exists has to be checked separately.
    const std::pair<QString, std::optional<qint64>> cases[] = {
        {QStringLiteral("3"), 3},
        {QStringLiteral("+3"), 3},
        {QStringLiteral("-3"), -3},
        {QStringLiteral("007"), 7},
        {QStringLiteral("9223372036854775807"), largest},
        {QStringLiteral("-9223372036854775808"), smallest},
        {QStringLiteral("9223372036854775808"), std::nullopt},
        {QStringLiteral("-9223372036854775809"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QStringLiteral(" 3"), std::nullopt},
        {QStringLiteral("3 "), std::nullopt},
        {QStringLiteral("3a"), std::nullopt},
        {QStringLiteral("++3"), std::nullopt},
        {QStringLiteral("1.5"), std::nullopt},
        {QString::fromUtf8("\u0663"), std::nullopt}, // an Arabic-Indic digit
    };
    for (const auto &[text, number] : cases)
        EXPECT_EQ(PDFViewerWindow::parsePageInput(text), number) << text.toStdString();
}

TEST_F(ReaderWindowTest, TitleIsTheFileNameShownVerbatim)
{
    open(request());
    // Read from the native window, where Qt has already processed the title. In a widget's title
    // "[*]" marks the place of the modified sign and would vanish if it were not escaped.
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Reading [*] & notes.pdf"));
}

TEST_F(ReaderWindowTest, PageFieldGoesToValidPagesAndResetsOnEverythingElse)
{
    open(request());
    EXPECT_EQ(window->pageField()->width(), 22);
    EXPECT_EQ(window->pageCountLabel()->text(), QStringLiteral("of 12"));
    EXPECT_EQ(window->pageField()->text(), QStringLiteral("1"));

    submitPage(QStringLiteral("3"));
    EXPECT_EQ(view().currentPageIndex(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->pageField()->text() == QStringLiteral("3"); }, 5000));

    submitPage(QStringLiteral("+5"));
    EXPECT_EQ(view().currentPageIndex(), 4);
    // A rejected entry puts the current page back into the field. The loop below expects "5", so
    // that page must have been published first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->controller().currentPage() == 5; }, 5000));

    // Zero and 13 miss the range 1 to 12 on either side, -2 parses but is no page, and the last
    // value is too large to parse. All must leave both the field and the view alone.
    for (const QString &wrong : {QStringLiteral("0"), QStringLiteral("13"), QStringLiteral("abc"), QString(),
                                 QStringLiteral("-2"), QStringLiteral("99999999999999999999")}) {
        submitPage(wrong);
        EXPECT_EQ(window->pageField()->text(), QStringLiteral("5")) << wrong.toStdString();
        EXPECT_EQ(view().currentPageIndex(), 4);
    }
}

TEST_F(ReaderWindowTest, BackAndForwardFollowTheViewAtOnce)
{
    open(request());
    EXPECT_FALSE(window->backAction()->isEnabled());
    EXPECT_FALSE(window->forwardAction()->isEnabled());
    submitPage(QStringLiteral("7"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->backAction()->isEnabled(); }, 5000));

    // History now holds page 1 and page 7, so one step back ends at its start: Back turns off and
    // Forward turns on.
    window->backAction()->trigger();
    // No waiting for the page report: the action refreshes the state itself.
    EXPECT_EQ(window->pageField()->text(), QStringLiteral("1"));
    EXPECT_FALSE(window->backAction()->isEnabled());
    EXPECT_TRUE(window->forwardAction()->isEnabled());
    window->forwardAction()->trigger();
    EXPECT_EQ(window->pageField()->text(), QStringLiteral("7"));
}

TEST_F(ReaderWindowTest, ZoomStepsAndActualSizeFitsAgain)
{
    open(request());
    // The window opens fitted to its size, so this value is the reference for the steps and for
    // the return at the end.
    const double fitted = view().scaleFactor();
    window->zoomInAction()->trigger();
    EXPECT_GT(view().scaleFactor(), fitted);
    window->zoomOutAction()->trigger();
    // The second step is needed: the first roughly undoes the zoom in, the next goes below the
    // fitted scale.
    window->zoomOutAction()->trigger();
    EXPECT_LT(view().scaleFactor(), fitted);
    window->actualSizeAction()->trigger();
    // The action turns automatic fitting back on instead of setting a scale of 1, and since the
    // window kept its size the old scale returns.
    EXPECT_TRUE(view().autoScales());
    EXPECT_DOUBLE_EQ(view().scaleFactor(), fitted);
}

TEST_F(ReaderWindowTest, BookmarkOfASelectionOverTwoPagesIsStoredWithItsFirstPage)
{
    open(request());
    EXPECT_FALSE(window->bookmarkAction()->isEnabled()) << "nothing selected";
    selectLines(3, 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->bookmarkAction()->isEnabled(); }, 5000));

    // The spies must exist before Save is pressed, or a quick save could be missed. The events
    // object is shared by the process, so counting starts here.
    QSignalSpy events(&BookmarkEvents::shared(), &BookmarkEvents::lastChangeChanged);
    QSignalSpy finished(window, &PDFViewerWindow::bookmarkSaveFinished);
    QDialog &dialog = openBookmarkDialog();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bookmark Selection"));
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog.findChild<QLabel *>()->text() == QStringLiteral("Add a label for this bookmark, or leave blank."));
    EXPECT_EQ(labelField(dialog).placeholderText(), QStringLiteral("Label (optional)"));
    // Blanks and tabs at both ends are to be removed, while the blank inside "Key idea" stays.
    QTest::keyClicks(&labelField(dialog), QStringLiteral(" \tKey idea\t "));
    press(dialog, QStringLiteral("Save"));
    EXPECT_TRUE(window->bookmarkLabel().isEmpty()) << "cleared before the insert";

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_TRUE(finished.first().first().toBool());
    const SqlRows rows = storedBookmarks();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rowText(rows[0], QStringLiteral("paper_id")), PAPER_ID);
    // The selection starts at page index 3, which is stored as page 4; the second page of the
    // selection shows up just in the text.
    EXPECT_EQ(rowInteger(rows[0], QStringLiteral("page")), 4);
    EXPECT_EQ(rowText(rows[0], QStringLiteral("label")), QStringLiteral("Key idea"));
    EXPECT_EQ(rowText(rows[0], QStringLiteral("text")), QStringLiteral("Page 4 first line\nPage 5 first line"));
    const QString id = *rowText(rows[0], QStringLiteral("id"));
    // A UUID without braces has 32 hex digits and 4 hyphens, 36 characters in all; it is stored in
    // upper case.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toUpper());
    EXPECT_TRUE(QUuid::fromString(id).isNull() == false);
    EXPECT_TRUE(rowText(rows[0], QStringLiteral("created_at"))->endsWith(QLatin1Char('Z')));

    ASSERT_EQ(events.count(), 1);
    const auto change = BookmarkEvents::shared().lastChange();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->paperId, PAPER_ID);
    // The change carries an id of its own, so a listener cannot use it to find the bookmark; the
    // paper id says which list to refresh.
    EXPECT_NE(change->id.toString(QUuid::WithoutBraces).toUpper(), id) << "a fresh id, not the bookmark's";

    QDialog &again = openBookmarkDialog();
    EXPECT_TRUE(labelField(again).text().isEmpty());
    press(again, QStringLiteral("Cancel"));
}

TEST_F(ReaderWindowTest, LabelRulesBetweenOpenings)
{
    open(request());
    selectLines(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->bookmarkAction()->isEnabled(); }, 5000));

    // Cancel forgets what was typed.
    QDialog &first = openBookmarkDialog();
    QTest::keyClicks(&labelField(first), QStringLiteral("draft"));
    press(first, QStringLiteral("Cancel"));
    QDialog &second = openBookmarkDialog();
    EXPECT_TRUE(labelField(second).text().isEmpty());

    // Blanks only are stored as the empty label; a line break inside stays.
    QTest::keyClicks(&labelField(second), QStringLiteral("   "));
    QSignalSpy finished(window, &PDFViewerWindow::bookmarkSaveFinished);
    press(second, QStringLiteral("Save"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    ASSERT_EQ(storedBookmarks().size(), 1u);
    // The blanks are trimmed away and the bookmark is still saved, because a label is optional.
    EXPECT_EQ(rowText(storedBookmarks()[0], QStringLiteral("label")), QString());
    EXPECT_EQ(rowInteger(storedBookmarks()[0], QStringLiteral("page")), 1);
}

TEST_F(ReaderWindowTest, WithoutAPaperNothingIsStoredAndTheLabelStays)
{
    // The second argument is the paper id, so this request has none. The bookmark action still
    // works, as it depends on the selection.
    open(request(std::nullopt, std::nullopt));
    selectLines(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->bookmarkAction()->isEnabled(); }, 5000));
    QSignalSpy events(&BookmarkEvents::shared(), &BookmarkEvents::lastChangeChanged);
    QDialog &dialog = openBookmarkDialog();
    QTest::keyClicks(&labelField(dialog), QStringLiteral("kept"));
    press(dialog, QStringLiteral("Save"));
    // This test has no end signal to wait for. Draining the pool and turning the loop gives a
    // wrongly started insert the chance to show itself before the checks.
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(storedBookmarks().empty());
    EXPECT_EQ(events.count(), 0);
    // Unlike a save with a paper, which clears the label before the insert, this one keeps the
    // text, and the next dialog offers it again.
    EXPECT_EQ(window->bookmarkLabel(), QStringLiteral("kept"));
    QDialog &again = openBookmarkDialog();
    EXPECT_EQ(labelField(again).text(), QStringLiteral("kept"));
}

TEST_F(ReaderWindowTest, AFailedInsertPrintsOneLineAndPostsNoEvent)
{
    // A paper id the library does not hold: the store refuses the bookmark.
    open(request(std::nullopt, QStringLiteral("not-in-the-library")));
    selectLines(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->bookmarkAction()->isEnabled(); }, 5000));
    QSignalSpy events(&BookmarkEvents::shared(), &BookmarkEvents::lastChangeChanged);
    QSignalSpy finished(window, &PDFViewerWindow::bookmarkSaveFinished);
    ::testing::internal::CaptureStdout();
    press(openBookmarkDialog(), QStringLiteral("Save"));
    // The result is kept and the capture closed before anything is asserted. A fatal assertion in
    // between would leave the test with the output still captured.
    const bool ended = QTest::qWaitFor([&] { return finished.count() == 1; }, 10000);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(finished.first().first().toBool());
    // Searching backwards from position 0 can match just at the start, so this checks the prefix
    // and leaves the store's own wording open.
    EXPECT_EQ(printed.rfind("Failed to create bookmark: ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    EXPECT_EQ(events.count(), 0);
    EXPECT_TRUE(storedBookmarks().empty());
}

TEST_F(ReaderWindowTest, RegistersOnceWhenShownAndUnregistersOnClose)
{
    const PDFOpenRequest opened = request(3);
    open(opened);
    EXPECT_EQ(window->controller().requestId(), opened.id);
    EXPECT_EQ(window->controller().request(), opened);
    ASSERT_EQ(session.activeSessions().size(), 1);
    EXPECT_EQ(session.activeSessions().first().id, opened.id);

    // Showing the window is what registers the session, so a second show must not add another
    // entry.
    window->hide();
    window->show();
    EXPECT_EQ(session.activeSessions().size(), 1) << "shown again: not registered twice";

    window->close();
    // The session entry goes on close itself, not on destruction: the window object still exists
    // at this point.
    EXPECT_TRUE(session.activeSessions().isEmpty());
}

TEST_F(ReaderWindowTest, AFileThatIsNoPdfLeavesAnEmptyReader)
{
    const QString broken = folder.scratch() + QStringLiteral("/broken.pdf");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a pdf at all");
    file.close();
    // open() cannot be used here, because it waits for a page count that this file never reaches.
    window = new PDFViewerWindow(PDFOpenRequest::make(QUrl::fromLocalFile(broken), 2), services());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    // The flag also becomes true when loading fails, so it says that the attempt is over, not that
    // there is a document.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pane()->documentHost()->hasFinishedLoading(); }, 10000));
    EXPECT_FALSE(view().document());
    EXPECT_EQ(window->pageCountLabel()->text(), QStringLiteral("of 0"));
    EXPECT_EQ(window->pageField()->width(), 13);
    // The request asked for page 2, but without pages the field stays at 1, and submitting 1
    // leaves it so.
    EXPECT_EQ(window->pageField()->text(), QStringLiteral("1"));
    submitPage(QStringLiteral("1"));
    EXPECT_EQ(window->pageField()->text(), QStringLiteral("1"));
}
