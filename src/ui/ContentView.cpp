/*
 * Assembles the main library view as a splitter of sidebar, detail column and inspector, all over
 * one LibraryViewModel that this view owns. User input changes the view model, whose change
 * signals come back to handlers here that switch the visible page, update the header and fill the
 * inspector. Keys are caught by an event filter on the detail column. Papers open in readers
 * through the window opener, after a database lookup off the GUI thread when the paper is not in
 * the loaded list. The first show also starts the delayed restore of stored reader sessions.
 */
#include "ui/ContentView.h"

#include "library/Delay.h"
#include "library/LibraryViewModel.h"
#include "library/OffThread.h"
#include "library/ParsedQuery.h"
#include "reader/ThemeIcon.h"
#include "ui/AccentColor.h"
#include "ui/BusyIndicator.h"
#include "ui/CoverCache.h"
#include "ui/DialogImportPicker.h"
#include "ui/ImportPickerView.h"
#include "ui/LibraryView.h"
#include "ui/PaperGridItemDelegate.h"
#include "ui/ProgressOverlay.h"
#include "ui/DetailPanelServices.h"
#include "ui/LibraryAlertsModifier.h"
#include "ui/PaperDetailPanel.h"
#include "ui/RemoveTagMenuButton.h"
#include "ui/SearchResultsView.h"
#include "ui/SearchBar.h"
#include "ui/SidebarView.h"
#include "ui/TagAllMenuButton.h"
#include "ui/ViewStyle.h"

#include <QCoroFuture>
#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quarrylume {

namespace {

constexpr int SIDEBAR_WIDTH = 220;
constexpr int DETAIL_MIN_WIDTH = 420;

QFont scaledFont(const QFont &base, qreal scale, bool bold)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * scale);
    font.setBold(bold);
    return font;
}

// Header buttons take no focus, so a click on one leaves the keyboard where it was and the
// column's keys keep working.
QToolButton *headerButton(const QIcon &icon, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// "Nothing to show" with a symbol, a title and a description.
QWidget *contentUnavailable(const QIcon &icon, const QString &title, const QString &description, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *symbol = new QLabel(box);
    symbol->setPixmap(icon.pixmap(48, 48, QIcon::Disabled));
    auto *heading = new QLabel(title, box);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(scaledFont(heading->font(), 1.25, true));
    auto *text = new QLabel(description, box);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    viewstyle::makeSecondary(*text);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 24, 24, 24);
    // This stretch and the one at the end share the spare height equally, which centres the block
    // vertically.
    layout->addStretch();
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(text);
    layout->addStretch();
    return box;
}

// A small line icon drawn in `color`, for themes without the named one.
template <typename Draw>
QIcon drawnIcon(const QColor &color, Draw draw)
{
    // The icon is drawn on 36 by 36 raw pixels and marked as ratio 2 only after drawing, so `draw`
    // works in coordinates from 0 to 36 while the result measures 18 by 18 logical pixels, the
    // header buttons' icon size.
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
    draw(painter);
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

QIcon drawnPlusIcon(const QColor &color)
{
    return drawnIcon(color, [](QPainter &p) {
        p.drawLine(QPointF(18, 7), QPointF(18, 29));
        p.drawLine(QPointF(7, 18), QPointF(29, 18));
    });
}

// A window with its trailing pane shown.
QIcon drawnTrailingPaneIcon(const QColor &color)
{
    // The outline is 3 wide, so its inner edge lies 1.5 inside the rectangle: on the right at 31.5
    // - 1.5 = 30, where the filled pane (21 + 9) ends. Change the pen width and the pane no longer
    // meets the frame.
    return drawnIcon(color, [color](QPainter &p) {
        p.drawRoundedRect(QRectF(4.5, 7.5, 27, 21), 4, 4);
        p.fillRect(QRectF(21, 9, 9, 18), color);
    });
}

// A query made of filters alone counts too, although it has no full text to search for.
bool hasQuery(const ParsedQuery &query)
{
    return !query.fullText.isEmpty() || query.hasFilters();
}

} // namespace

ContentView::ContentView(LibraryServices services, WindowOpener &opener, StoredSessions storedSessions,
                         QWidget *parent)
    : QWidget(parent), m_services(services), m_opener(opener), m_storedSessions(std::move(storedSessions)),
      m_vm(std::make_unique<LibraryViewModel>(std::move(services)))
{
    m_vm->setImportPicker(std::make_shared<DialogImportPicker>(this));

    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Dragging a handle cannot squeeze a pane to nothing, so the inspector is hidden through
    // setShowDetails, which keeps m_showDetails true to what is seen.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    m_splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: palette(mid); }"));
    auto *sidebar = new SidebarView(*m_vm, m_splitter);
    sidebar->setMinimumWidth(180);
    // A click in the sidebar takes the same path as a change made by the view model; the equality
    // test in setSidebarSelection ends the round trip.
    connect(sidebar, &SidebarView::selectionChanged, this,
            [this, sidebar] { setSidebarSelection(sidebar->selection()); });
    m_sidebar = sidebar;
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(makeDetailColumn());
    m_splitter->addWidget(makeInspector());
    // When the window is resized, the extra width goes to the middle column; the sidebar and the
    // inspector keep theirs.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    // The three sizes add up to 1200 and act as proportions: at another width the splitter shares
    // out the difference and still respects the minimum and maximum widths.
    m_splitter->setSizes({SIDEBAR_WIDTH, 1200 - SIDEBAR_WIDTH - INSPECTOR_IDEAL_WIDTH, INSPECTOR_IDEAL_WIDTH});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    // Created last, so they float over everything; the re-tag panel over the import panel.
    m_importPanel = new ImportProgressPanel(*m_vm, this);
    m_retagPanel = new RetagProgressPanel(*m_vm, this);

    new LibraryAlertsModifier(*m_vm, this);
    new ImportPickerView(*m_vm, this);

    // The signals report changes only, so the handlers are called once by hand to show the initial
    // state. They use the header, content and inspector widgets, which must all exist by now.
    wireViewModel();
    showHeaderState();
    showContentForQuery();
    selectedPaperChanged();
}

ContentView::~ContentView() = default;

QWidget *ContentView::makeDetailColumn()
{
    m_detailColumn = new QWidget(m_splitter);
    m_detailColumn->setMinimumWidth(DETAIL_MIN_WIDTH);
    // A click on a bare part of the column gives it focus. The event filter sees keys sent to the
    // column itself as well as those its child widgets ignore and pass up.
    m_detailColumn->setFocusPolicy(Qt::ClickFocus);
    m_detailColumn->installEventFilter(this);

    QWidget *header = makeHeaderBar();

    auto *searchBar = new SearchBar(*m_vm, m_detailColumn);
    m_searchBar = searchBar;
    m_searchField = searchBar->field();

    auto *divider = new QFrame(m_detailColumn);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);

    m_content = new QStackedWidget(m_detailColumn);
    // One cover cache for both grids: a paper's cover is decoded once per window.
    auto *covers = new CoverCache(QSize(PaperGridItemDelegate::COVER_WIDTH, PaperGridItemDelegate::COVER_HEIGHT),
                                  qApp->devicePixelRatio(), PaperGridItemDelegate::CORNER_RADIUS,
                                  CoverCache::DEFAULT_BUDGET_BYTES, this);
    m_libraryContent = new LibraryView(*m_vm, m_opener, covers, m_content);
    m_searchResultsContent = new SearchResultsView(*m_vm, m_opener, covers, m_content);
    m_content->addWidget(m_libraryContent);
    m_content->addWidget(m_searchResultsContent);

    auto *column = new QVBoxLayout(m_detailColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *headerBox = new QVBoxLayout;
    headerBox->setContentsMargins(12, 8, 12, 4);
    headerBox->addWidget(header);
    column->addLayout(headerBox);
    auto *searchBox = new QVBoxLayout;
    searchBox->setContentsMargins(12, 0, 12, 8);
    searchBox->addWidget(m_searchBar);
    column->addLayout(searchBox);
    column->addWidget(divider);
    column->addWidget(m_content, 1);
    return m_detailColumn;
}

QWidget *ContentView::makeHeaderBar()
{
    auto *bar = new QWidget(m_detailColumn);
    m_title = new QLabel(bar);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(scaledFont(m_title->font(), 1.55, true));

    m_tagMenus = new QWidget(bar);
    auto *tagMenus = new QHBoxLayout(m_tagMenus);
    tagMenus->setContentsMargins(0, 0, 0, 0);
    tagMenus->setSpacing(12);
    tagMenus->addWidget(new TagAllMenuButton(*m_vm, m_tagMenus));
    tagMenus->addWidget(new RemoveTagMenuButton(*m_vm, m_tagMenus));

    // Used for the hand-drawn fallback icons, so that they match the header's text colour.
    const QColor ink = bar->palette().color(QPalette::WindowText);
    m_importButton = headerButton(
        themeIcon({QStringLiteral("list-add-symbolic"), QStringLiteral("list-add")}, drawnPlusIcon(ink)),
        tr("Import PDFs"), bar);
    // Stands in for the import button while an import runs; showHeaderState shows exactly one of
    // the two.
    m_importBusy = new BusyIndicator(16, bar);
    m_importBusy->setToolTip(tr("Import PDFs"));
    m_refreshButton = headerButton(themeIcon({QStringLiteral("view-refresh-symbolic"), QStringLiteral("view-refresh")},
                                                  bar->style()->standardIcon(QStyle::SP_BrowserReload)),
                                   tr("Refresh library"), bar);
    m_detailsButton = headerButton(
        themeIcon({QStringLiteral("sidebar-show-right-symbolic")}, drawnTrailingPaneIcon(ink)),
        tr("Toggle details"), bar);
    connect(m_importButton, &QToolButton::clicked, this, [this] { m_vm->openImportPanel(); });
    connect(m_refreshButton, &QToolButton::clicked, this, [this] { m_vm->refresh(); });
    connect(m_detailsButton, &QToolButton::clicked, this, &ContentView::toggleDetails);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_tagMenus);
    buttons->addWidget(m_importBusy);
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_refreshButton);
    buttons->addWidget(m_detailsButton);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addStretch();
    layout->addLayout(buttons);
    return bar;
}

// Starts with the placeholder alone; the detail panel is added by selectedPaperChanged when a
// paper is first selected.
QWidget *ContentView::makeInspector()
{
    m_inspector = new QStackedWidget(m_splitter);
    m_inspector->setMinimumWidth(INSPECTOR_MIN_WIDTH);
    m_inspector->setMaximumWidth(INSPECTOR_MAX_WIDTH);
    m_inspectorPlaceholder =
        contentUnavailable(themeIcon({QStringLiteral("x-office-document")}, QStyle::SP_FileIcon), tr("Select a Paper"),
                           tr("Choose a paper from the library to see details."), m_inspector);
    m_inspector->addWidget(m_inspectorPlaceholder);
    return m_inspector;
}

void ContentView::wireViewModel()
{
    LibraryViewModel *vm = m_vm.get();
    connect(vm, &LibraryViewModel::queryTextChanged, this, &ContentView::queryTextChanged);
    connect(vm, &LibraryViewModel::selectedPaperChanged, this, &ContentView::selectedPaperChanged);
    connect(vm, &LibraryViewModel::currentSidebarItemChanged, this, &ContentView::currentSidebarItemChanged);
    // The loop works because the three signals have the same type; one with other parameters needs
    // its own connect.
    for (auto signal : {&LibraryViewModel::isSearchingChanged, &LibraryViewModel::isImportingChanged,
                        &LibraryViewModel::isLoadingChanged})
        connect(vm, signal, this, &ContentView::showHeaderState);
    // Restacks the re-tag panel on top whenever an import starts or ends, which keeps the order
    // set up in the constructor.
    connect(vm, &LibraryViewModel::isImportingChanged, m_retagPanel, &QWidget::raise);
}

// Change handlers

void ContentView::setSidebarSelection(const SidebarItem &item)
{
    // Breaks the loop between sidebar, view model and this view: each tells the others of a
    // change, and the second arrival of the same item stops here.
    if (m_sidebarSelection == item)
        return;
    m_sidebarSelection = item;
    m_sidebar->setSelection(item);
    Q_EMIT sidebarSelectionChanged();
    const QPointer<LibraryViewModel> vm(m_vm.get());
    // The view model is changed in the next turn of the event loop, not inside the signal that led
    // here. With `vm` as context the call is dropped if the view model is gone. The item is read
    // when the timer fires, so after two quick changes both calls apply the later one. refresh()
    // comes last, to run with the new item and the emptied query.
    QTimer::singleShot(0, vm, [this, vm] {
        vm->setCurrentSidebarItem(m_sidebarSelection);
        vm->setQueryText(QString());
        vm->refresh();
    });
}

void ContentView::queryTextChanged()
{
    // Just the full-text part is passed on. For an empty or filter-only query that is an empty
    // string, and the call is still made, so the view model learns that the text is gone.
    m_vm->search(ParsedQuery::parse(m_vm->queryText()).fullText);
    showHeaderState();
    showContentForQuery();
}

void ContentView::showContentForQuery()
{
    // Filters alone leave the library grid in place; the results page needs full text.
    const bool fullText = !ParsedQuery::parse(m_vm->queryText()).fullText.isEmpty();
    m_content->setCurrentWidget(fullText ? m_searchResultsContent : m_libraryContent);
}

void ContentView::selectedPaperChanged()
{
    const std::optional<Paper> &paper = m_vm->selectedPaper();
    // The panel is built for the first selected paper and then reused through setPaper. Clearing
    // the selection just switches to the placeholder and keeps the panel for the next paper.
    if (paper && !m_detailPanel) {
        m_detailPanel = new PaperDetailPanel(
            *m_vm, *paper, DetailPanelServices{m_services.library, m_services.pools.database(), m_opener}, m_inspector);
        m_inspector->addWidget(m_detailPanel);
    } else if (paper) {
        m_detailPanel->setPaper(*paper);
    }
    m_inspector->setCurrentWidget(paper ? static_cast<QWidget *>(m_detailPanel) : m_inspectorPlaceholder);
    // Selecting a paper reopens an inspector the user had hidden; clearing the selection leaves it
    // as it is.
    if (paper)
        setShowDetails(true);
}

void ContentView::currentSidebarItemChanged()
{
    setSidebarSelection(m_vm->currentSidebarItem());
}

void ContentView::showHeaderState()
{
    // The title follows the view model's search flag but the tag menus follow the query text, so
    // this must run on changes of either; queryTextChanged calls it for the text.
    m_title->setText(m_vm->isSearching() ? tr("Search Results") : tr("Library"));
    m_tagMenus->setVisible(hasQuery(ParsedQuery::parse(m_vm->queryText())));
    m_importButton->setVisible(!m_vm->isImporting());
    m_importBusy->setVisible(m_vm->isImporting());
    m_importButton->setEnabled(!m_vm->isImporting());
    m_refreshButton->setEnabled(!m_vm->isLoading());
}

// Details

void ContentView::setShowDetails(bool show)
{
    if (m_showDetails == show)
        return;
    m_showDetails = show;
    m_inspector->setVisible(show);
    Q_EMIT showDetailsChanged();
}

void ContentView::toggleDetails()
{
    setShowDetails(!m_showDetails);
}

// Focus and keys

bool ContentView::searchFieldFocused() const
{
    return m_searchField->hasFocus();
}

void ContentView::setSearchFieldFocused(bool focused)
{
    if (focused) {
        m_searchField->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // Without this test, a call made while another widget has the focus would pull it away from
    // there.
    if (!searchFieldFocused())
        return;
    // Focus moves to the grid, so that the next keys still reach the column.
    auto *grid = m_content->currentWidget()->findChild<QAbstractItemView *>();
    // The grid may be hidden within its page, and then the column itself takes the focus, where
    // the event filter still sees the keys.
    if (grid && grid->isVisible())
        grid->setFocus(Qt::OtherFocusReason);
    else
        m_detailColumn->setFocus(Qt::OtherFocusReason);
}

bool ContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_detailColumn && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keypad keys carry KeypadModifier, so it is masked out: keypad Enter opens a paper like
        // Return, while Shift+Delete or Ctrl+Return is left to the usual handling.
        if (key->modifiers() & ~(Qt::KeypadModifier))
            return QWidget::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Escape:
            // The handlers' result is the filter's result: true consumes the key, false lets it go
            // on to the column.
            return handleEscapeKey();
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return handleReturnKey();
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            return handleDeleteKey();
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Each press undoes one thing, in this order: focus in the search field, the query, the selection.
// With all three present it takes three presses to get back to the plain library, and a further
// one is not consumed.
bool ContentView::handleEscapeKey()
{
    if (searchFieldFocused()) {
        setSearchFieldFocused(false);
        return true;
    }
    if (!m_vm->queryText().isEmpty()) {
        const QPointer<LibraryViewModel> vm(m_vm.get());
        QTimer::singleShot(0, vm, [vm] { vm->setQueryText(QString()); });
        return true;
    }
    if (m_vm->selectedPaper()) {
        m_vm->setSelectedPaper(std::nullopt);
        return true;
    }
    return false;
}

bool ContentView::handleReturnKey()
{
    // Return in the search field belongs to typing, so it does not open the paper that happens to
    // be selected.
    if (searchFieldFocused() || !m_vm->selectedPaper())
        return false;
    openReader(*m_vm->selectedPaper());
    return true;
}

bool ContentView::handleDeleteKey()
{
    if (!m_vm->selectedPaper())
        return false;
    // Nothing is deleted here; the paper is only handed to the view model as the one awaiting
    // confirmation.
    m_vm->setConfirmDeletePaper(m_vm->selectedPaper());
    return true;
}

QWidget *ContentView::currentContent() const
{
    return m_content->currentWidget();
}

// Readers

void ContentView::openReader(const Paper &paper)
{
    // No page is asked for, unlike a bookmark, which passes its own.
    m_opener.openReader(PDFOpenRequest::make(QUrl::fromLocalFile(paper.filepath), std::nullopt, paper.id));
}

void ContentView::openPaper(const QString &paperId)
{
    // The loaded list answers at once without the database. It may lack the paper, for instance
    // when the list is narrowed to a tag, hence the fetch below.
    for (const Paper &paper : m_vm->papers()) {
        if (paper.id == paperId) {
            openReader(paper);
            return;
        }
    }
    openFetchedPaper(paperId);
}

// The id is taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle.
QCoro::Task<> ContentView::openFetchedPaper(QString paperId)
{
    const QPointer<ContentView> self(this);
    // The worker captures the library and the id but not `this`, so closing the view during the
    // fetch does not matter to it; the library itself must outlive the task.
    const NativeLibraryService &library = m_services.library;
    const auto fetched = runOffThread(m_services.pools.database(),
                                      [&library, paperId] { return library.fetchPapersByIds({paperId}); });
    const Outcome<QHash<QString, Paper>> outcome = co_await fetched;
    // The view may have been destroyed during the wait, so `self` is tested before any member is
    // used. A failed fetch ends here without a message, and an id with no stored paper opens
    // nothing below.
    if (!self || !outcome.succeeded())
        co_return;
    const auto found = outcome.value().constFind(paperId);
    if (found != outcome.value().constEnd())
        openReader(*found);
}

void ContentView::continueSpotlightActivity(const QVariantMap &userInfo)
{
    // A missing key gives an invalid QVariant, whose type is not QString, so such an activity is
    // ignored just like one with an identifier of another type.
    const QVariant identifier = userInfo.value(QLatin1String(SEARCHABLE_ITEM_IDENTIFIER));
    if (identifier.typeId() == QMetaType::QString)
        openPaper(identifier.toString());
}

// Appearance

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; they must not load the library again.
    if (!event->spontaneous())
        appearActions();
}

void ContentView::appearActions()
{
    // Sessions are restored once per view, and the flag is set before the coroutine starts.
    // Loading the papers is repeated each time the program shows the view.
    if (!m_hasRestoredSession) {
        m_hasRestoredSession = true;
        restoreSessions(&m_opener, m_storedSessions);
    }
    m_vm->loadPapers();
}

QCoro::Task<> ContentView::restoreSessions(WindowOpener *opener, StoredSessions storedSessions)
{
    // The restore runs on when the window closes, but not past its opener.
    const QPointer<QObject> openerAlive(dynamic_cast<QObject *>(opener));
    // An opener that is no QObject gives a null pointer from the start, which must not be mistaken
    // for a destroyed one. So whether it was an object is noted before the wait: true and null
    // afterwards means destroyed, while false means its lifetime cannot be watched here and the
    // restore goes on.
    const bool openerIsObject = openerAlive;
    QCoro::Task<> wait = sleepFor(SESSION_RESTORE_DELAY);
    co_await wait;
    if (openerIsObject && !openerAlive)
        co_return;
    // The stored sessions are read after the delay, not when the view appears; with no function
    // given, nothing is restored.
    const QList<PDFOpenRequest> requests = storedSessions ? storedSessions() : QList<PDFOpenRequest>();
    for (const PDFOpenRequest &request : requests)
        opener->openReader(request);
}

} // namespace quarrylume
