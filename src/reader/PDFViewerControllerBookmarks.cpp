/*
 * Reads the paper's bookmarks on a pool thread and hands them to setBookmarks; a removal runs the
 * same way and then reloads the list instead of editing it. Both are coroutines that the
 * controller may not outlive, so each checks a QPointer before it touches a member after its wait.
 */
#include "reader/PDFViewerController.h"

#include "model/Console.h"
#include "model/OffThread.h"

#include <QCoroFuture>
#include "store/NativeLibraryService.h"

namespace quarrylume {

QCoro::Task<> PDFViewerController::loadBookmarks()
{
    // Taken before the paper is looked up, so a reload without a paper also outdates a running
    // fetch, whose answer would otherwise refill the emptied list.
    const LatestRequest::Ticket ticket = m_bookmarkLoads.start();
    const std::optional<QString> paper = paperId();
    if (!paper) {
        setBookmarks({});
        co_return;
    }
    const QPointer<PDFViewerController> self(this);
    const NativeLibraryService &library = m_services.library;
    const auto request = runOffThread(m_services.pool, [&library, paper] { return library.fetchBookmarks(*paper); });
    const auto fetched = co_await request;
    if (!self || !m_bookmarkLoads.isCurrent(ticket))
        co_return; // a newer reload, after a later change, decides
    setBookmarks(fetched.succeeded() ? fetched.value() : QList<Bookmark>());
}

QCoro::Task<> PDFViewerController::removeBookmark(QString bookmarkId)
{
    if (!paperId())
        co_return;
    const QPointer<PDFViewerController> self(this);
    const NativeLibraryService &library = m_services.library;
    const auto request = runOffThread(m_services.pool, [&library, bookmarkId] { library.deleteBookmark(bookmarkId); });
    const auto deleted = co_await request;
    if (!deleted.succeeded()) {
        printLine(QStringLiteral("Failed to remove bookmark: ") + deleted.error().description());
        co_return;
    }
    if (!self)
        co_return;
    QCoro::Task<> reloading = loadBookmarks();
    co_await reloading;
}

} // namespace quarrylume
