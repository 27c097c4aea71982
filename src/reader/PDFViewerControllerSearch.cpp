#include "reader/PDFViewerController.h"

#include "model/Delay.h"
#include "model/OffThread.h"

#include <QCoroFuture>

#include "reader/PdfView.h"
#include "store/NativeSearchService.h"

namespace quarrylume {

void PDFViewerController::scheduleSearch()
{
    m_searchDebounce.start(); // a restart cancels the wait; a running search goes on
}

void PDFViewerController::performSearch()
{
    LatestRequest::Ticket ticket = m_searches.start(); // the answer of a running search is now stale
    m_searchAwaitsDocument = false;
    const std::optional<QString> paper = paperId();
    if (paper && !m_searchText.isEmpty() && m_documentLoading) {
        // Seen running until the document arrives; then searched with the text of that time.
        m_searchAwaitsDocument = true;
        setIsSearching(true);
        return;
    }
    if (paper && !m_searchText.isEmpty() && m_pdfView && m_pdfView->document()) {
        setIsSearching(true);
        runSearch(*paper, m_searchText, std::move(ticket)); // runs on by itself; guarded
        return;
    }
    setIsSearching(false);
    setSearchResults({});
}

void PDFViewerController::endDocumentLoad()
{
    m_documentLoading = false;
    if (m_searchAwaitsDocument)
        performSearch();
}

QCoro::Task<> PDFViewerController::runSearch(QString paperId, QString query, LatestRequest::Ticket ticket)
{
    const QPointer<PDFViewerController> self(this);
    const NativeSearchService &search = m_services.search;
    // A newer search interrupts this one's statement; its answer is dropped below.
    const auto request = runOffThread(m_services.pool, [&search, paperId, query, stop = ticket.stopToken()] {
        return search.searchInPaper(paperId, query, stop);
    });
    // The search is seen running until the event loop has turned, however
    // quickly the answer comes.
    auto turn = nextEventLoopTurn();
    co_await turn;
    const auto found = co_await request;
    if (!self || !m_searches.isCurrent(ticket))
        co_return; // a newer search owns the results
    QList<PDFSearchResult> results;
    if (found.succeeded()) {
        for (const Passage &passage : found.value())
            results.append(PDFSearchResult{QUuid::createUuid(), passage.text, int(passage.page - 1)});
    }
    setSearchResults(results);
    setIsSearching(false);
}

} // namespace quarrylume
