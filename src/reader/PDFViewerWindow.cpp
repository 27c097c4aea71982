/*
 * Joins one PDF pane to a toolbar, a page field and a bookmark dialog, with the controller as the
 * source of their state. Toolbar actions look up the controller's PdfView at each click, since it
 * can be null; changes come back through controller signals that enable actions and refill the
 * page field. Saving a bookmark takes the selection's text and first page, inserts them on a pool
 * thread and announces the change. The first show hands the request to the controller and
 * registers it with the session, and the first accepted close takes it out again.
 */
#include "reader/PDFViewerWindow.h"

#include "model/BookmarkEvents.h"
#include "model/Console.h"
#include "model/OffThread.h"
#include "model/TextRules.h"
#include "model/Timestamp.h"
#include "pdf/Document.h"
#include "reader/PDFReaderPane.h"
#include "reader/PDFViewerController.h"
#include "reader/PdfView.h"
#include "reader/SessionManager.h"
#include "reader/ThemeIcon.h"
#include "store/NativeLibraryService.h"

#include <QAction>
#include <QCoroFuture>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace quarrylume {

namespace {

// The window system shows "[*]" as a modified marker unless it is doubled.
QString verbatimWindowTitle(QString title)
{
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

QWidget *expandingSpacer()
{
    // Has no parent yet; the toolbar takes ownership when the spacer is added.
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return spacer;
}

} // namespace

// The controller is a child of the window and is deleted with it. The body reads m_request,
// because `request` has been moved from by then.
PDFViewerWindow::PDFViewerWindow(PDFOpenRequest request, ReaderServices services, QWidget *parent)
    : QMainWindow(parent), m_request(std::move(request)), m_services(services),
      m_controller(new PDFViewerController(services, this))
{
    // Closing deletes the window, so work that can outlast it, such as a bookmark insert, has to
    // hold it through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(verbatimWindowTitle(m_request.url.fileName()));
    resize(1100, 820);

    m_pane = new PDFReaderPane(*m_controller, m_request.url.toLocalFile(), m_request.page, this);
    setCentralWidget(m_pane);
    // Must come before the connections below, whose handlers use the actions, the page field and
    // the count label without a null check.
    buildToolBar();

    connect(m_controller, &PDFViewerController::canGoBackChanged, this,
            [this] { m_back->setEnabled(m_controller->canGoBack()); });
    connect(m_controller, &PDFViewerController::canGoForwardChanged, this,
            [this] { m_forward->setEnabled(m_controller->canGoForward()); });
    connect(m_controller, &PDFViewerController::hasSelectionChanged, this,
            [this] { m_bookmark->setEnabled(m_controller->hasSelection()); });
    connect(m_controller, &PDFViewerController::currentPageChanged, this, &PDFViewerWindow::syncPageInput);
    connect(m_controller, &PDFViewerController::pageCountChanged, this, &PDFViewerWindow::updatePageCount);
    // Anything the controller set before these connections was not heard here, so the count and
    // the field are filled once by hand.
    updatePageCount();
    syncPageInput();
}

PDFViewerWindow::~PDFViewerWindow() = default;

// Toolbar

void PDFViewerWindow::buildToolBar()
{
    auto *toolBar = addToolBar(tr("Reader"));
    toolBar->setObjectName(QStringLiteral("readerToolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(18, 18));
    // Keeps a right click from reaching the main window's own menu, where the toolbar could be
    // hidden.
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);

    const auto action = [this](const QStringList &icons, const QString &title) {
        auto *made = new QAction(themeIcon(icons), title, this);
        made->setToolTip(title);
        return made;
    };
    m_back = action({QStringLiteral("go-previous-symbolic"), QStringLiteral("go-previous")}, tr("Back"));
    m_forward = action({QStringLiteral("go-next-symbolic"), QStringLiteral("go-next")}, tr("Forward"));
    m_zoomOut = action({QStringLiteral("zoom-out-symbolic"), QStringLiteral("zoom-out")}, tr("Zoom Out"));
    // Fits the page to the view: the nearest freedesktop symbol is "best fit".
    m_actualSize = action({QStringLiteral("zoom-fit-best-symbolic"), QStringLiteral("zoom-fit-best")}, tr("Actual Size"));
    m_zoomIn = action({QStringLiteral("zoom-in-symbolic"), QStringLiteral("zoom-in")}, tr("Zoom In"));
    m_bookmark = action({QStringLiteral("bookmark-new-symbolic"), QStringLiteral("bookmark-new")},
                        tr("Bookmark Selection"));

    // The starting state is read from the controller; later changes arrive through the signals
    // connected in the constructor.
    m_back->setEnabled(m_controller->canGoBack());
    m_forward->setEnabled(m_controller->canGoForward());
    m_bookmark->setEnabled(m_controller->hasSelection());

    connect(m_back, &QAction::triggered, this, [this] {
        if (PdfView *view = m_controller->pdfView())
            view->goBack();
        m_controller->refreshNavigationState();
    });
    connect(m_forward, &QAction::triggered, this, [this] {
        if (PdfView *view = m_controller->pdfView())
            view->goForward();
        m_controller->refreshNavigationState();
    });
    connect(m_zoomOut, &QAction::triggered, this, [this] {
        if (PdfView *view = m_controller->pdfView())
            view->zoomOut();
    });
    connect(m_actualSize, &QAction::triggered, this, [this] {
        if (PdfView *view = m_controller->pdfView())
            view->setAutoScales(true);
    });
    connect(m_zoomIn, &QAction::triggered, this, [this] {
        if (PdfView *view = m_controller->pdfView())
            view->zoomIn();
    });
    connect(m_bookmark, &QAction::triggered, this, &PDFViewerWindow::showBookmarkDialog);

    // The page field, centred between the history and the zoom groups.
    auto *pageBox = new QWidget(toolBar);
    pageBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *pageRow = new QHBoxLayout(pageBox);
    pageRow->setContentsMargins(10, 0, 10, 0);
    pageRow->setSpacing(4);
    m_pageField = new QLineEdit(pageBox);
    m_pageField->setAccessibleName(tr("Page"));
    m_pageField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pageField->setFrame(false);
    m_pageField->setStyleSheet(QStringLiteral(
        "QLineEdit { background: rgba(0,0,0,14); border-radius: 4px; padding: 1px 1px; }"
        "QLineEdit:focus { background: palette(base); border: 1px solid palette(highlight); }"));
    m_pageField->setTextMargins(0, 0, 0, 0);
    connect(m_pageField, &QLineEdit::returnPressed, this, &PDFViewerWindow::submitPageInput);
    m_pageCountLabel = new QLabel(pageBox);
    m_pageCountLabel->setTextFormat(Qt::PlainText);
    m_pageCountLabel->setForegroundRole(QPalette::PlaceholderText);
    m_pageCountLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pageRow->addWidget(m_pageField);
    pageRow->addWidget(m_pageCountLabel);

    toolBar->addAction(m_back);
    toolBar->addAction(m_forward);
    // This spacer and the one after the page box share the free width equally, which holds the box
    // in the middle of the space between the two groups.
    toolBar->addWidget(expandingSpacer());
    toolBar->addWidget(pageBox);
    toolBar->addWidget(expandingSpacer());
    toolBar->addAction(m_zoomOut);
    toolBar->addAction(m_actualSize);
    toolBar->addAction(m_zoomIn);
    toolBar->addAction(m_bookmark);
}

// Page field

std::optional<qint64> PDFViewerWindow::parsePageInput(QStringView text)
{
    qsizetype start = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        start = 1;
    }
    // Empty text and a lone sign have no digits and are no number.
    if (start == text.size())
        return std::nullopt;
    // Accumulated negatively, so the lowest 64-bit value fits too.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Tests for overflow before the step that would cause it. Division rounds toward zero, so
        // the limit is the lowest value that can still take this digit: -922337203685477580 may
        // take an 8, which gives exactly the lowest 64-bit value, but for a 9 the limit is
        // -922337203685477579 and the text is refused.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        // For "12" the value goes from 0 to -1 to -12; the sign is turned at the end unless a
        // minus was typed.
        value = value * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart in 64 bits, so 9223372036854775808 is
        // accepted only with a minus.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return value;
}

int PDFViewerWindow::pageFieldWidth(qint64 pageCount)
{
    // A negative count is taken as 0. For example, 250 pages have 3 digits and give 31, and 0
    // pages give 13.
    const int digits = static_cast<int>(QString::number(std::max<qint64>(pageCount, 0)).size());
    return 9 * std::max(digits, 1) + 4;
}

void PDFViewerWindow::syncPageInput()
{
    // Setting the text does not emit returnPressed, so following the current page cannot lead back
    // into a jump.
    m_pageField->setText(QString::number(m_controller->currentPage()));
}

void PDFViewerWindow::updatePageCount()
{
    const int count = m_controller->pageCount();
    m_pageField->setFixedWidth(pageFieldWidth(count));
    m_pageCountLabel->setText(tr("of ") + QString::number(count));
    // The size hint follows the text, so it is read after the new text is set.
    m_pageCountLabel->setMinimumWidth(m_pageCountLabel->sizeHint().width());
}

void PDFViewerWindow::submitPageInput()
{
    const std::optional<qint64> number = parsePageInput(m_pageField->text());
    // The controller's count decides whether the number is accepted. It can be set a turn later
    // than the view's document, so the two may differ for a moment, and the document's own count
    // is checked before the jump.
    if (number && *number >= 1 && *number <= m_controller->pageCount()) {
        PdfView *view = m_controller->pdfView();
        const auto document = view ? view->document() : nullptr;
        if (document && *number <= document->pageCount())
            view->goToPage(static_cast<int>(*number - 1));
        // A number in range stays in the field as typed, even when there is no view to move; other
        // input is replaced by the current page below.
        return;
    }
    syncPageInput();
}

// Bookmarks

void PDFViewerWindow::showBookmarkDialog()
{
    // One dialog at a time. The QPointer becomes null once a closed dialog has deleted itself.
    if (m_bookmarkDialog && m_bookmarkDialog->isVisible())
        return;
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Bookmark Selection"));
    dialog->setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(dialog);
    auto *message = new QLabel(tr("Add a label for this bookmark, or leave blank."), dialog);
    message->setWordWrap(true);
    column->addWidget(message);
    auto *field = new QLineEdit(m_bookmarkLabel, dialog);
    field->setObjectName(QStringLiteral("bookmarkLabelField"));
    field->setPlaceholderText(tr("Label (optional)"));
    field->setAccessibleName(tr("Label (optional)"));
    column->addWidget(field);
    // Kept in the window at each change, because saveBookmark reads the label from here and not
    // from the dialog.
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_bookmarkLabel = text; });

    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *save = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, &PDFViewerWindow::saveBookmark);
    // Cancelling drops the label. Accepting leaves that to saveBookmark, which clears it only when
    // there is something to store.
    connect(dialog, &QDialog::rejected, this, [this] { m_bookmarkLabel.clear(); });
    m_bookmarkDialog = dialog;
    // Returns at once without waiting for an answer; the result comes through the accepted and
    // rejected signals connected above.
    dialog->open();
}

void PDFViewerWindow::saveBookmark()
{
    if (!m_request.paperId)
        return;
    PdfView *view = m_controller->pdfView();
    if (!view)
        return;
    // Read when the dialog is accepted, not when it opened, so a selection changed in between is
    // the one stored.
    const std::optional<pdf::Selection> selection = view->currentSelection();
    if (!selection)
        return;
    const QString text = selection->string();
    const QList<int> pages = selection->pages();
    if (pages.isEmpty())
        return;
    if (!view->document())
        return;
    // Only the first page of the selection is stored, counted from 1 as jumpToPassage takes it: a
    // selection on indexes 4 and 5 is stored as page 5.
    const qint64 page = pages.first() + 1;
    const QString label = text::trimmedSpacesAndTabs(m_bookmarkLabel);
    // Cleared only past the early returns above, so a label typed when nothing could be saved
    // appears again in the next dialog.
    m_bookmarkLabel.clear();
    // Not awaited: the insert goes on by itself and reports its end through bookmarkSaveFinished.
    insertBookmark(*m_request.paperId, text, page, label);
}

// The parameters are taken by value so that they stay valid in the coroutine after the caller has
// returned.
QCoro::Task<> PDFViewerWindow::insertBookmark(QString paperId, QString text, qint64 page, QString label)
{
    const QPointer<PDFViewerWindow> self(this);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The placeholders are filled by position, so this order must match the column list in
    // INSERT_BOOKMARK_SQL.
    SqlParams params{id, paperId, text, page, label, currentIsoTimestamp()};
    // The job captures the database and not the window, which may be deleted while the insert
    // runs; the database has to outlive the job.
    DatabaseManager &db = m_services.library.db();
    auto inserting = runOffThread(m_services.pool, [&db, params = std::move(params)] {
        db.execute(INSERT_BOOKMARK_SQL, params);
    });
    const auto outcome = co_await inserting;
    if (!outcome.succeeded()) {
        printLine(QStringLiteral("Failed to create bookmark: ") + outcome.error().description());
        if (self)
            Q_EMIT self->bookmarkSaveFinished(false);
        co_return;
    }
    // Every reader and detail panel showing this paper reloads its bookmarks.
    BookmarkEvents::shared().setLastChange(BookmarkEvents::Change{paperId, QUuid::createUuid()});
    // The change above is announced even if the window has closed meanwhile; only this signal
    // needs the window.
    if (self)
        Q_EMIT self->bookmarkSaveFinished(true);
}

// Appearance

void PDFViewerWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window can be shown more than once, for instance after being hidden, but it must register
    // only the first time.
    if (!m_appeared) {
        m_appeared = true;
        handleAppear();
    }
}

void PDFViewerWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // Checked after the base class has handled the event, since an ignored close leaves the window
    // open. A window that was never shown was never registered, and the second flag keeps a
    // repeated close from unregistering twice.
    if (event->isAccepted() && m_appeared && !m_disappeared) {
        m_disappeared = true;
        handleDisappear();
    }
}

void PDFViewerWindow::handleAppear()
{
    m_controller->setRequestId(m_request.id);
    m_controller->setRequest(m_request);
    m_services.session.registerRequest(m_request);
}

void PDFViewerWindow::handleDisappear()
{
    // m_request is const, so this is the id that handleAppear registered.
    m_services.session.unregister(m_request.id);
}

} // namespace quarrylume
