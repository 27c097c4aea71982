/*
 * Builds the sidebar and the page view of a reader window and keeps the sidebar's tabs in step
 * with the controller. The controller's change signals carry no data: the show methods read its
 * current values and rebuild the item models from them, with pages, points and ids stored as item
 * roles. A click or Return reads those roles back and calls the controller or its page view.
 * m_sidebarVisible and m_sidebarStarted govern when bookmarks are loaded and bookmark events
 * followed; this first happens after the pane is shown, or at once when setSidebarVisible opens
 * the sidebar.
 */
#include "reader/PDFReaderPane.h"

#include "model/Bookmark.h"
#include "model/BookmarkEvents.h"
#include "pdf/Document.h"
#include "reader/OutlineElement.h"
#include "reader/PDFKitView.h"
#include "reader/PDFSearchResult.h"
#include "reader/PDFViewerController.h"
#include "reader/PdfThumbnailView.h"
#include "reader/PdfView.h"
#include "reader/ReaderIcons.h"
#include "reader/ReaderPlaceholder.h"
#include "reader/RowActivation.h"
#include "reader/SidebarRowDelegate.h"
#include "reader/ThemeIcon.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace quarrylume {

namespace {

constexpr int DESTINATION_PAGE_ROLE = Qt::UserRole + 1; // -1: no destination
constexpr int DESTINATION_POINT_ROLE = Qt::UserRole + 2; // absent: no point
// Search hits keep a 0-based page here, while BOOKMARK_PAGE_ROLE holds a 1-based one; each click
// handler converts to what its target expects.
constexpr int HIT_PAGE_ROLE = Qt::UserRole + 3;
constexpr int BOOKMARK_ID_ROLE = Qt::UserRole + 4;
constexpr int BOOKMARK_PAGE_ROLE = Qt::UserRole + 5;

QFrame *divider(QFrame::Shape shape, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// Shared set-up for the search and bookmark lists, whose wrapped rows differ in height. Uniform
// sizes are therefore off, and Adjust lays the rows out again whenever the sidebar's width
// changes.
QListView *sidebarList(QWidget *parent)
{
    auto *list = new QListView(parent);
    // A view does not take ownership of its delegate, so the list is made its parent.
    list->setItemDelegate(new SidebarRowDelegate(list));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    list->setWordWrap(true);
    list->setUniformItemSizes(false);
    list->setResizeMode(QListView::Adjust);
    // Leaves the viewport unpainted so that the sidebar's tinted background shows through.
    list->viewport()->setAutoFillBackground(false);
    return list;
}

// The item belongs to the caller until it is appended to a model, which then owns it.
QStandardItem *rowItem(const SidebarRowTexts &texts)
{
    auto *item = new QStandardItem;
    item->setEditable(false);
    item->setData(QVariant::fromValue(texts), SidebarRowDelegate::ROW_TEXTS_ROLE);
    // For accessibility and tests: the row's texts in reading order.
    QStringList plain;
    for (const SidebarRowText &text : texts)
        plain.append(text.text);
    // A hit on page 5 reads as "Page 5", a line break, then the snippet.
    item->setData(plain.join(QLatin1Char('\n')), Qt::AccessibleTextRole);
    return item;
}

// Adds the elements under parent, depth first. Each item gets its whole subtree before it is
// attached itself, and appendRow passes ownership to the parent. An empty list adds nothing.
void appendOutline(QStandardItem *parent, const QList<OutlineElement> &elements, const QFont &font)
{
    for (const OutlineElement &element : elements) {
        auto *item = new QStandardItem(element.label);
        item->setEditable(false);
        item->setFont(font);
        item->setToolTip(element.label);
        item->setData(element.destination ? element.destination->pageIndex : -1, DESTINATION_PAGE_ROLE);
        // The role stays unset without a point, so that a missing point can be told from the real
        // point (0, 0).
        if (element.destination && element.destination->point)
            item->setData(*element.destination->point, DESTINATION_POINT_ROLE);
        if (element.children)
            appendOutline(item, *element.children, font);
        parent->appendRow(item);
    }
}

} // namespace

// The controller is held by reference and must outlive the pane's use of it. The signals are
// connected after all the widgets exist, because the show methods use the stacks, models and
// search field without null checks.
PDFReaderPane::PDFReaderPane(PDFViewerController &controller, const QString &path, std::optional<qint64> targetPage,
                             QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    // Made first: it starts opening the file while the rest is built.
    m_host = new PDFKitView(controller, path, targetPage, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sidebar = buildSidebar();
    layout->addWidget(m_sidebar);
    m_sidebarDivider = divider(QFrame::VLine, this);
    layout->addWidget(m_sidebarDivider);
    m_sidebarSlide = new QVariantAnimation(this);
    m_sidebarSlide->setDuration(SIDEBAR_SLIDE_MS);
    m_sidebarSlide->setEasingCurve(QEasingCurve::InOutQuad);
    // setFixedWidth sets the minimum and maximum width together, which is why slideSidebar can
    // read the current width back from maximumWidth.
    connect(m_sidebarSlide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &width) { m_sidebar->setFixedWidth(width.toInt()); });
    // Runs when a slide reaches its end, not when stop() cuts it short. It applies the state then
    // wanted: after closing it hides the sidebar and divider, after opening it changes nothing.
    connect(m_sidebarSlide, &QVariantAnimation::finished, this, [this] {
        m_sidebar->setVisible(m_sidebarVisible);
        m_sidebarDivider->setVisible(m_sidebarVisible);
    });

    m_toggle = new QToolButton;
    m_toggle->setObjectName(QStringLiteral("sidebarToggle"));
    m_toggle->setToolTip(tr("Show or Hide Sidebar"));
    m_toggle->setIcon(themeIcon({QStringLiteral("sidebar-show-symbolic"), QStringLiteral("sidebar-show"),
                                 QStringLiteral("view-sidebar")},
                                sidebarGlyph(palette().color(QPalette::WindowText))));
    m_toggle->setIconSize(QSize(16, 16));
    // A widget without a cursor of its own shows its parent's, so the arrow is set explicitly.
    m_toggle->setCursor(Qt::ArrowCursor);
    // A frosted chip over the page: inset 8 around the symbol, corners of 6.
    m_toggle->setStyleSheet(QStringLiteral(
        "QToolButton#sidebarToggle { padding: 8px; border-radius: 6px; border: 1px solid rgba(0,0,0,30);"
        " background: rgba(255,255,255,200); }"
        "QToolButton#sidebarToggle:hover { background: rgba(255,255,255,235); }"
        "QToolButton#sidebarToggle:pressed { background: rgba(220,220,220,235); }"));
    connect(m_toggle, &QToolButton::clicked, this, &PDFReaderPane::toggleSidebar);
    m_host->addOverlay(m_toggle, 10);
    // The only stretch in this row: the page view takes up the width the sidebar gives up while
    // sliding.
    layout->addWidget(m_host, 1);

    connect(&controller, &PDFViewerController::outlineChanged, this, &PDFReaderPane::showOutline);
    connect(&controller, &PDFViewerController::searchTextChanged, this, &PDFReaderPane::showSearchState);
    connect(&controller, &PDFViewerController::searchResultsChanged, this, &PDFReaderPane::showSearchState);
    connect(&controller, &PDFViewerController::isSearchingChanged, this, &PDFReaderPane::showSearchState);
    connect(&controller, &PDFViewerController::bookmarksChanged, this, &PDFReaderPane::showBookmarks);
    connect(&controller, &PDFViewerController::requestChanged, this, &PDFReaderPane::selectSearchTabForRequest);
    // Signals report only later changes, so whatever the controller already holds is shown once by
    // hand. The tab call also checks the first button, as none is checked after building.
    showOutline();
    showSearchState();
    showBookmarks();
    setSidebarTab(OutlineTab);
}

// Sidebar

QWidget *PDFReaderPane::buildSidebar()
{
    auto *sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("readerSidebar"));
    sidebar->setFixedWidth(SIDEBAR_WIDTH);
    // A child widget does not paint its palette's window colour unless this is set; without it the
    // tint below would not show.
    sidebar->setAutoFillBackground(true);
    QPalette palette = sidebar->palette();
    // The blend gives an opaque colour, worked out once here: a white window with black text
    // yields 0.95 per channel, about 242 of 255.
    const QColor base = palette.color(QPalette::Window);
    const QColor ink = palette.color(QPalette::WindowText);
    // The secondary colour at 5 % over the window.
    palette.setColor(QPalette::Window, QColor::fromRgbF(base.redF() * 0.95f + ink.redF() * 0.05f,
                                                        base.greenF() * 0.95f + ink.greenF() * 0.05f,
                                                        base.blueF() * 0.95f + ink.blueF() * 0.05f));
    sidebar->setPalette(palette);

    auto *column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTabPicker());
    column->addWidget(divider(QFrame::HLine, sidebar));

    // Pages must be added in the order of the Tab values, because setSidebarTab uses the value as
    // the stack index and the button id.
    m_tabs = new QStackedWidget(sidebar);
    m_tabs->addWidget(buildOutlineTab());
    m_thumbnails = new PdfThumbnailView(m_tabs);
    m_thumbnails->setThumbnailSize(QSize(120, 160));
    m_thumbnails->setPdfView(m_controller.pdfView());
    m_tabs->addWidget(m_thumbnails);
    m_tabs->addWidget(buildSearchTab());
    m_tabs->addWidget(buildBookmarksTab());
    column->addWidget(m_tabs, 1);
    return sidebar;
}

QWidget *PDFReaderPane::buildTabPicker()
{
    struct TabButton {
        QStringList icons;
        QString fallback;
        QString toolTip;
    };
    // Ordered by Tab value: the loop below uses the array index as the button's id, and the loop's
    // bound must match the number of entries.
    const TabButton buttons[] = {
        {{QStringLiteral("view-list-symbolic"), QStringLiteral("view-list"), QStringLiteral("format-justify-left")},
         tr("Outline"), tr("Outline")},
        {{QStringLiteral("view-grid-symbolic"), QStringLiteral("view-grid"), QStringLiteral("document-print-preview")},
         tr("Pages"), tr("Page Thumbnails")},
        {{QStringLiteral("edit-find-symbolic"), QStringLiteral("edit-find")}, tr("Find"), tr("Search")},
        {{QStringLiteral("user-bookmarks-symbolic"), QStringLiteral("user-bookmarks"), QStringLiteral("bookmark-new")},
         tr("Marks"), tr("Bookmarks")},
    };
    auto *picker = new QFrame;
    picker->setObjectName(QStringLiteral("tabPicker"));
    picker->setStyleSheet(QStringLiteral(
        "QFrame#tabPicker { border: 1px solid rgba(0,0,0,40); border-radius: 6px; background: rgba(0,0,0,12); }"
        "QFrame#tabPicker QToolButton { border: none; border-radius: 5px; padding: 3px; margin: 1px; }"
        "QFrame#tabPicker QToolButton:checked { background: palette(base); border: 1px solid rgba(0,0,0,35); }"));
    auto *row = new QHBoxLayout(picker);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    m_tabButtons = new QButtonGroup(this);
    // One button stays checked: checking another clears it, and clicking the checked one does not
    // uncheck it.
    m_tabButtons->setExclusive(true);
    for (int tag = 0; tag < 4; ++tag) {
        auto *button = new QToolButton(picker);
        const QIcon icon = themeIcon(buttons[tag].icons);
        // Without a themed icon the button shows its short text, so a tab can still be recognised.
        if (icon.isNull()) {
            button->setText(buttons[tag].fallback);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        } else {
            button->setIcon(icon);
            button->setIconSize(QSize(16, 16));
        }
        button->setToolTip(buttons[tag].toolTip);
        // An icon-only button has no text for a screen reader to announce.
        button->setAccessibleName(buttons[tag].toolTip);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_tabButtons->addButton(button, tag);
        row->addWidget(button);
    }
    // idClicked comes from clicks, not from setChecked, so setSidebarTab can check a button
    // without being called again.
    connect(m_tabButtons, &QButtonGroup::idClicked, this, &PDFReaderPane::setSidebarTab);

    // The outer widget carries the 8 px inset, which keeps the margin outside the picker's drawn
    // border.
    auto *holder = new QWidget;
    auto *inset = new QVBoxLayout(holder);
    inset->setContentsMargins(8, 8, 8, 8);
    inset->addWidget(picker);
    return holder;
}

QWidget *PDFReaderPane::buildOutlineTab()
{
    m_outlineStack = new QStackedWidget;
    m_noOutline = new ReaderPlaceholder({QStringLiteral("view-list-symbolic"), QStringLiteral("view-list"),
                                         QStringLiteral("format-justify-left")},
                                        tr("No Outline"), std::nullopt);
    // The pane is the parent because a view does not own its model.
    m_outlineModel = new QStandardItemModel(this);
    m_outlineTree = new QTreeView;
    m_outlineTree->setModel(m_outlineModel);
    m_outlineTree->setHeaderHidden(true);
    m_outlineTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outlineTree->setFrameShape(QFrame::NoFrame);
    // Holds because every row is a single line in the same font; the tree can then measure one row
    // instead of all.
    m_outlineTree->setUniformRowHeights(true);
    m_outlineTree->setTextElideMode(Qt::ElideRight);
    m_outlineTree->viewport()->setAutoFillBackground(false);
    // Entries without a destination carry page -1 and do nothing. Otherwise the destination is put
    // together again from the two roles, its point left empty when that role was never set.
    actOnClickOrReturn(m_outlineTree, [this](const QModelIndex &index) {
        const int page = index.data(DESTINATION_PAGE_ROLE).toInt();
        if (page < 0)
            return;
        pdf::Destination destination{page, std::nullopt};
        if (const QVariant point = index.data(DESTINATION_POINT_ROLE); point.isValid())
            destination.point = point.toPointF();
        m_controller.pdfView()->goToDestination(destination);
    });
    m_outlineStack->addWidget(m_noOutline);
    m_outlineStack->addWidget(m_outlineTree);
    return m_outlineStack;
}

QWidget *PDFReaderPane::buildSearchTab()
{
    auto *tab = new QWidget;
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *fieldHolder = new QWidget(tab);
    auto *fieldInset = new QVBoxLayout(fieldHolder);
    fieldInset->setContentsMargins(8, 8, 8, 8);
    // Text goes both ways: edits reach the controller through textEdited, which setText does not
    // emit, so showSearchState can write the controller's text back without starting a loop.
    m_searchField = new QLineEdit(fieldHolder);
    m_searchField->setPlaceholderText(tr("Power Search (e.g. attention AND transformer*)"));
    m_searchField->setToolTip(m_searchField->placeholderText());
    fieldInset->addWidget(m_searchField);
    column->addWidget(fieldHolder);
    // Every edit goes to the controller, which waits for a pause in typing.
    connect(m_searchField, &QLineEdit::textEdited, this, [this](const QString &text) { m_controller.setSearchText(text); });

    auto *progressHolder = new QWidget(tab);
    auto *progressInset = new QVBoxLayout(progressHolder);
    progressInset->setContentsMargins(8, 0, 8, 8);
    m_searchProgress = new QProgressBar(progressHolder);
    m_searchProgress->setRange(0, 0); // indeterminate
    m_searchProgress->setTextVisible(false);
    m_searchProgress->setMaximumHeight(6);
    progressInset->addWidget(m_searchProgress);
    column->addWidget(progressHolder);
    m_searchProgress->setVisible(false);

    m_searchStack = new QStackedWidget(tab);
    m_searchPrompt = new ReaderPlaceholder({QStringLiteral("edit-find-symbolic"), QStringLiteral("edit-find")},
                                           tr("Search"), tr("Enter a term to search this document."));
    m_noMatches = new ReaderPlaceholder({QStringLiteral("dialog-question-symbolic"), QStringLiteral("dialog-question"),
                                         QStringLiteral("help-about")},
                                        tr("No Matches"), std::nullopt);
    m_searchModel = new QStandardItemModel(this);
    m_searchList = sidebarList(m_searchStack);
    m_searchList->setModel(m_searchModel);
    // The snippet is read from the row's second text, so this relies on the order in which
    // showSearchState builds the row. The stored page is 0-based and jumpToPassage takes a 1-based
    // one: index 4 is passed as page 5.
    actOnClickOrReturn(m_searchList, [this](const QModelIndex &index) {
        const auto texts = index.data(SidebarRowDelegate::ROW_TEXTS_ROLE).value<SidebarRowTexts>();
        if (texts.size() < 2)
            return;
        m_controller.jumpToPassage(texts[1].text, index.data(HIT_PAGE_ROLE).toLongLong() + 1);
    });
    m_searchStack->addWidget(m_searchPrompt);
    m_searchStack->addWidget(m_noMatches);
    m_searchStack->addWidget(m_searchList);
    column->addWidget(m_searchStack, 1);
    return tab;
}

QWidget *PDFReaderPane::buildBookmarksTab()
{
    m_bookmarkStack = new QStackedWidget;
    m_noBookmarks = new ReaderPlaceholder({QStringLiteral("user-bookmarks-symbolic"), QStringLiteral("user-bookmarks"),
                                           QStringLiteral("bookmark-new")},
                                          tr("No Bookmarks"),
                                          tr("Select text and use the bookmark button to save passages."));
    m_bookmarkModel = new QStandardItemModel(this);
    m_bookmarkList = sidebarList(m_bookmarkStack);
    m_bookmarkList->setModel(m_bookmarkModel);
    m_bookmarkList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_bookmarkList, &QListView::customContextMenuRequested, this, &PDFReaderPane::openBookmarkMenu);
    // Bookmark pages are 1-based and goToPage gets a 0-based index, so page 3 goes to 2. The range
    // is checked before the narrowing cast: with no document, or page 12 of a 10-page file,
    // nothing happens.
    actOnClickOrReturn(m_bookmarkList, [this](const QModelIndex &index) {
        const qint64 page = index.data(BOOKMARK_PAGE_ROLE).toLongLong();
        PdfView *view = m_controller.pdfView();
        const auto document = view->document();
        if (document && page >= 1 && page <= document->pageCount())
            view->goToPage(static_cast<int>(page - 1));
    });
    m_bookmarkStack->addWidget(m_noBookmarks);
    m_bookmarkStack->addWidget(m_bookmarkList);
    return m_bookmarkStack;
}

// Defined here rather than in the header, where QToolButton is only declared and cannot be
// converted to its base class.
QAbstractButton *PDFReaderPane::sidebarToggle() const
{
    return m_toggle;
}

// The cast gives null when the stack shows its list or tree. The thumbnails tab has no stack and
// so no placeholder.
ReaderPlaceholder *PDFReaderPane::visiblePlaceholder(Tab tab) const
{
    QStackedWidget *stack = nullptr;
    switch (tab) {
    case OutlineTab:
        stack = m_outlineStack;
        break;
    case SearchTab:
        stack = m_searchStack;
        break;
    case BookmarksTab:
        stack = m_bookmarkStack;
        break;
    case ThumbnailsTab:
        return nullptr;
    }
    return qobject_cast<ReaderPlaceholder *>(stack->currentWidget());
}

// Tabs and visibility

void PDFReaderPane::setSidebarTab(int tab)
{
    // m_tab keeps the value as given, while the page shown is limited to existing ones: 0 to 2 map
    // to themselves and anything else to the bookmarks page.
    m_tab = tab;
    const int page = tab >= OutlineTab && tab <= SearchTab ? tab : BookmarksTab;
    m_tabs->setCurrentIndex(page);
    // After a click the button is already checked; this covers changes made in code, and the
    // exclusive group then clears the previous button.
    if (QAbstractButton *button = m_tabButtons->button(page); button && !button->isChecked())
        button->setChecked(true);
}

void PDFReaderPane::toggleSidebar()
{
    setSidebarVisible(!m_sidebarVisible);
}

// An unchanged value returns early, so bookmarks are not reloaded needlessly. The flag is set
// before slideSidebar, which takes its direction from it.
void PDFReaderPane::setSidebarVisible(bool visible)
{
    if (visible == m_sidebarVisible)
        return;
    m_sidebarVisible = visible;
    slideSidebar();
    if (visible)
        sidebarShown();
    else
        sidebarHidden();
}

// Starts each slide from the sidebar's present width, so a reversal halfway does not jump:
// reopened at 120 px while closing, it runs from 120 to 200, again over the full duration.
void PDFReaderPane::slideSidebar()
{
    // Stopping early does not run the finished handler, so an interrupted closing cannot hide a
    // sidebar that is opening again.
    m_sidebarSlide->stop();
    const int target = m_sidebarVisible ? SIDEBAR_WIDTH : 0;
    // Nobody would see a slide while the pane itself is not shown, so the end state is set at
    // once. The full width is kept even when hiding.
    if (!isVisible()) {
        m_sidebar->setFixedWidth(SIDEBAR_WIDTH);
        m_sidebar->setVisible(m_sidebarVisible);
        m_sidebarDivider->setVisible(m_sidebarVisible);
        return;
    }
    // The width goes to 0 before the sidebar is made visible; the other way round it could appear
    // at its old width first. A sidebar still sliding shut is not hidden yet and keeps its width.
    if (m_sidebarVisible && m_sidebar->isHidden()) {
        m_sidebar->setFixedWidth(0);
        m_sidebar->setVisible(true);
        m_sidebarDivider->setVisible(true);
    }
    // Hidden only once it has slid away (the finished handler).
    m_sidebarSlide->setStartValue(m_sidebar->maximumWidth());
    m_sidebarSlide->setEndValue(target);
    m_sidebarSlide->start();
}

void PDFReaderPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events also come when a window is shown again, and the flag keeps them from repeating
    // the start. If the sidebar is closed at the first showing, nothing is queued, and opening it
    // later does the work.
    if (!m_sidebarStarted && m_sidebarVisible) {
        // Set before queuing, so a second show event before the queued call runs adds no other.
        // The call checks visibility again because the sidebar may have been closed meanwhile, and
        // it is dropped if the pane is destroyed first.
        m_sidebarStarted = true;
        // After the window's own appearance, which gives the controller its request.
        QMetaObject::invokeMethod(
            this, [this] { if (m_sidebarVisible) sidebarShown(); }, Qt::QueuedConnection);
    }
}

void PDFReaderPane::sidebarShown()
{
    // Set here too, because setSidebarVisible may get here before the first show event, which then
    // has nothing left to start.
    m_sidebarStarted = true;
    selectSearchTabForRequest();
    // The load is a coroutine whose task is not awaited; its result arrives through
    // bookmarksChanged and showBookmarks.
    m_controller.loadBookmarks();
    // This method can run more than once without a sidebarHidden in between. Dropping the earlier
    // connection first keeps a single one, so one change causes one reload; on an empty connection
    // this does nothing.
    disconnect(m_bookmarkEvents);
    m_bookmarkEvents = connect(&BookmarkEvents::shared(), &BookmarkEvents::lastChangeChanged, this,
                               &PDFReaderPane::handleBookmarkChange);
}

void PDFReaderPane::sidebarHidden()
{
    // Only the bookmark events stop; the controller's signals still refresh the tabs while hidden.
    // Changes missed meanwhile are picked up by the reload in sidebarShown.
    disconnect(m_bookmarkEvents);
}

void PDFReaderPane::selectSearchTabForRequest()
{
    // Runs for each new request and each time the sidebar is shown, so reopening it returns to the
    // search tab while the request has a search text. A missing or empty text leaves the tab
    // alone.
    const auto &request = m_controller.request();
    if (request && request->searchText && !request->searchText->isEmpty())
        setSidebarTab(SearchTab);
}

void PDFReaderPane::handleBookmarkChange()
{
    // The event source is shared, so changes to other papers arrive here as well and are ignored,
    // as are all changes while the request names no paper.
    const auto &change = BookmarkEvents::shared().lastChange();
    const auto &request = m_controller.request();
    if (change && request && request->paperId && change->paperId == *request->paperId)
        m_controller.loadBookmarks();
}

// Contents

void PDFReaderPane::showOutline()
{
    // Rebuilding from scratch also loses which entries were expanded and selected.
    m_outlineModel->clear();
    const QList<OutlineElement> &outline = m_controller.outline();
    QFont caption = font();
    // Slightly smaller than the pane's font: 10 pt becomes 9.2 pt.
    caption.setPointSizeF(caption.pointSizeF() * 0.92);
    appendOutline(m_outlineModel->invisibleRootItem(), outline, caption);
    // The cast gives both branches a common type, as neither widget class converts to the other.
    m_outlineStack->setCurrentWidget(outline.isEmpty() ? static_cast<QWidget *>(m_noOutline) : m_outlineTree);
}

// Serves three signals, so each call rebuilds everything from the controller's state and does not
// depend on which signal came first.
void PDFReaderPane::showSearchState()
{
    const QString &text = m_controller.searchText();
    // setText moves the cursor to the end and clears the undo history, so it is skipped when the
    // field already matches, as it does while the user types.
    if (m_searchField->text() != text)
        m_searchField->setText(text);
    const bool searching = m_controller.isSearching();
    m_searchProgress->setVisible(searching);
    const QList<PDFSearchResult> &results = m_controller.searchResults();

    m_searchModel->clear();
    for (const PDFSearchResult &result : results) {
        // The snippet must stay second, since the click handler reads it from there. The label
        // counts from 1 while the role keeps the 0-based index.
        QStandardItem *item = rowItem({
            {tr("Page ") + QString::number(result.pageIndex + 1), SidebarRowText::Style::Secondary, 1},
            {result.snippet, SidebarRowText::Style::Caption, 2},
        });
        item->setData(result.pageIndex, HIT_PAGE_ROLE);
        m_searchModel->appendRow(item);
    }
    // An empty text shows the prompt whatever the results are. While a search runs without results
    // yet, the list stays up empty, so "No Matches" does not appear too early.
    if (text.isEmpty())
        m_searchStack->setCurrentWidget(m_searchPrompt);
    else if (results.isEmpty() && !searching)
        m_searchStack->setCurrentWidget(m_noMatches);
    else
        m_searchStack->setCurrentWidget(m_searchList);
}

void PDFReaderPane::showBookmarks()
{
    m_bookmarkModel->clear();
    const QList<Bookmark> &bookmarks = m_controller.bookmarks();
    for (const Bookmark &bookmark : bookmarks) {
        SidebarRowTexts texts;
        // A bookmark without a label has one text fewer, so positions in the row vary; the
        // handlers therefore read the page and id from roles, not from the texts.
        if (!bookmark.label.isEmpty())
            texts.append({bookmark.label, SidebarRowText::Style::CaptionMedium, 0});
        texts.append({bookmark.text, SidebarRowText::Style::CaptionItalic, 3});
        texts.append({tr("Page ") + QString::number(bookmark.page), SidebarRowText::Style::Secondary, 1});
        QStandardItem *item = rowItem(texts);
        item->setData(bookmark.id, BOOKMARK_ID_ROLE);
        item->setData(bookmark.page, BOOKMARK_PAGE_ROLE);
        m_bookmarkModel->appendRow(item);
    }
    m_bookmarkStack->setCurrentWidget(bookmarks.isEmpty() ? static_cast<QWidget *>(m_noBookmarks) : m_bookmarkList);
}

// The position is in viewport coordinates, as for any scroll area's context menu signal, so it
// suits indexAt as it is and is mapped to the screen from the viewport. A click below the last row
// opens no menu.
void PDFReaderPane::openBookmarkMenu(const QPoint &position)
{
    const QModelIndex index = m_bookmarkList->indexAt(position);
    if (!index.isValid())
        return;
    // Copied now because popup returns at once: a reload may rebuild the model while the menu is
    // open and leave the index invalid.
    const QString id = index.data(BOOKMARK_ID_ROLE).toString();
    auto *menu = new QMenu(this);
    // The menu outlives this call, so it lives on the heap and deletes itself on closing;
    // otherwise one would pile up under the pane with every right-click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(themeIcon({QStringLiteral("edit-delete")}, QStyle::SP_TrashIcon), tr("Delete"));
    // The row is not removed here; it goes when the controller has reloaded the list and
    // showBookmarks runs.
    connect(remove, &QAction::triggered, this, [this, id] { m_controller.removeBookmark(id); });
    menu->popup(m_bookmarkList->viewport()->mapToGlobal(position));
}

} // namespace quarrylume
