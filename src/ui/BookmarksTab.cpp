/*
 * Shows the bookmarks of one paper as a column of rows, or a short text when there are none. Data
 * goes round in a loop: loadBookmarks fetches on a worker thread and hands the list to the view
 * model, whose bookmarksChanged signal makes showBookmarks rebuild the rows. Deletions go to the
 * view model as well, so the rows follow its list and are never edited one by one. The view model
 * is held by a guarded pointer, which is checked before each use after construction.
 */
#include "ui/BookmarksTab.h"

#include "library/LibraryViewModel.h"
#include "library/OffThread.h"
#include "model/BookmarkEvents.h"
#include "store/NativeLibraryService.h"
#include "ui/BookmarkRow.h"
#include "ui/LayoutClearing.h"
#include "ui/ViewStyle.h"

#include <QCoroFuture>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace quarrylume {

BookmarksTab::BookmarksTab(LibraryViewModel &vm, const NativeLibraryService &library, QThreadPool &pool,
                           WindowOpener &windows, const Paper &paper, QWidget *parent)
    : QWidget(parent), m_vm(&vm), m_library(library), m_pool(pool), m_windows(windows), m_paper(paper),
      m_emptyText(new QLabel(tr("No bookmarks yet"), this)), m_rows(new QWidget(this)),
      m_rowsLayout(new QVBoxLayout(m_rows))
{
    auto *title = new QLabel(tr("Bookmarks"), this);
    title->setFont(viewstyle::headline());

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    m_emptyText->setObjectName(QStringLiteral("noBookmarksText"));
    QFont italic = m_emptyText->font();
    italic.setItalic(true);
    m_emptyText->setFont(italic);
    viewstyle::makeSecondary(*m_emptyText);
    m_emptyText->setContentsMargins(0, 8, 0, 8);

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(8);
    column->addWidget(divider);
    column->addSpacing(12);
    column->addWidget(m_emptyText);
    column->addWidget(m_rows);
    column->addStretch(1);

    connect(&vm, &LibraryViewModel::bookmarksChanged, this, &BookmarksTab::showBookmarks);
    connect(&BookmarkEvents::shared(), &BookmarkEvents::lastChangeChanged, this, &BookmarksTab::bookmarkChanged);
    // What the view model already holds is shown first; the list for this paper follows when the
    // load ends.
    showBookmarks();
    loadBookmarks();
}

void BookmarksTab::setPaper(const Paper &paper)
{
    // Both comparisons must be made before m_paper is overwritten, or they would find no
    // difference.
    const bool otherPaper = paper.id != m_paper.id;
    const bool otherFile = paper.filepath != m_paper.filepath;
    m_paper = paper;
    if (otherPaper)
        loadBookmarks();
    else if (otherFile)
        showBookmarks(); // the rows open the paper's file
}

QCoro::Task<> BookmarksTab::loadBookmarks()
{
    const QPointer<BookmarksTab> self(this);
    // The ticket is taken before the wait. If paper A is loading and paper B is then shown, B's
    // start makes A's ticket outdated, and A's late answer is dropped.
    const LatestRequest::Ticket load = m_loads.start();
    const NativeLibraryService &library = m_library;
    // The worker gets a copy of the id and a reference to the library service, not this widget,
    // which may be gone or show another paper by the time the work runs. The service must
    // therefore outlive the work.
    const auto fetching = runOffThread(m_pool, [&library, id = m_paper.id] { return library.fetchBookmarks(id); });
    const auto fetched = co_await fetching;
    // A newer load (another paper, or a later change) decides the list; a
    // view that went away writes nothing.
    if (!self || !m_loads.isCurrent(load) || !m_vm)
        co_return;
    m_vm->setBookmarks(fetched.succeeded() ? fetched.value() : QList<Bookmark>{});
}

void BookmarksTab::bookmarkChanged()
{
    const std::optional<BookmarkEvents::Change> &change = BookmarkEvents::shared().lastChange();
    // Changes to the bookmarks of other papers are ignored, as they cannot alter this list.
    if (change && change->paperId == m_paper.id)
        loadBookmarks();
}

void BookmarksTab::showBookmarks()
{
    // Rows are few; they are made anew from the list each time it changes.
    clearLayoutLater(*m_rowsLayout);
    // A vanished view model counts as an empty list.
    const QList<Bookmark> bookmarks = m_vm ? m_vm->bookmarks() : QList<Bookmark>{};
    m_emptyText->setVisible(bookmarks.isEmpty());
    m_rows->setVisible(!bookmarks.isEmpty());
    for (const Bookmark &bookmark : bookmarks) {
        auto *row = new BookmarkRow(bookmark, m_paper.id, m_paper.filepath, m_windows, m_rows);
        // The handler keeps its own copy of the id, because the loop variable and the local list
        // end before a click can come.
        const QString id = bookmark.id;
        connect(row, &BookmarkRow::deleteRequested, this, [this, id] { deleteBookmark(id); });
        m_rowsLayout->addWidget(row);
    }
}

void BookmarksTab::deleteBookmark(const QString &bookmarkId)
{
    if (m_vm)
        m_vm->deleteBookmark(bookmarkId); // runs on by itself; the view model reports failures
}

} // namespace quarrylume
