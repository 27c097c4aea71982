/*
 * Publishes what the page view shows as properties and starts searches from the text it is given.
 * The setters store first and emit afterwards, so a slot already reads the new value. A page move
 * takes two steps: the view is read at once, and the properties and the reading session follow one
 * event-loop turn later. Typed text waits for the debounce timer, while text carried by a request
 * is searched immediately.
 */
#include "reader/PDFViewerController.h"

#include "model/TextRules.h"
#include "reader/PdfView.h"
#include "reader/SessionManager.h"

#include <QMetaObject>

#include <utility>

namespace quarrylume {

namespace {

// The result tells the setter whether to emit: page 3 set over page 3 returns false.
template <typename T>
bool storeIfChanged(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

PDFViewerController::PDFViewerController(ReaderServices services, QObject *parent)
    : QObject(parent), m_services(services), m_pdfView(new PdfView)
{
    // A restart replaces the running wait: edits at 0 and 300 ms give one search at 700 ms.
    m_searchDebounce.setSingleShot(true);
    m_searchDebounce.setTimerType(Qt::PreciseTimer);
    m_searchDebounce.setInterval(SEARCH_DEBOUNCE);
    connect(&m_searchDebounce, &QTimer::timeout, this, &PDFViewerController::performSearch);
    connect(m_pdfView, &PdfView::pageChanged, this, &PDFViewerController::handlePageChange);
    connect(m_pdfView, &PdfView::selectionChanged, this, &PDFViewerController::handleSelectionChange);
}

PDFViewerController::~PDFViewerController()
{
    delete m_pdfView.data(); // null when the window's widgets deleted it already
}

// Properties

void PDFViewerController::setSearchText(const QString &value)
{
    // Compared before the old text is overwritten. A composed é replacing e plus a combining
    // accent is stored, yet emits nothing and starts no search.
    const bool changed = !text::canonicallyEqual(m_searchText, value);
    m_searchText = value;
    if (!changed)
        return;
    Q_EMIT searchTextChanged();
    scheduleSearch();
}

void PDFViewerController::setRequestId(const std::optional<QUuid> &value)
{
    if (storeIfChanged(m_requestId, value))
        Q_EMIT requestIdChanged();
}

void PDFViewerController::setRequest(const std::optional<PDFOpenRequest> &value)
{
    // Listeners hear of the request before its search text is applied.
    if (storeIfChanged(m_request, value))
        Q_EMIT requestChanged();
    applyRequest();
}

void PDFViewerController::setOutline(const QList<OutlineElement> &value)
{
    m_outline = value;
    Q_EMIT outlineChanged();
}

void PDFViewerController::setSearchResults(const QList<PDFSearchResult> &value)
{
    m_searchResults = value;
    Q_EMIT searchResultsChanged();
}

void PDFViewerController::setIsSearching(bool value)
{
    if (storeIfChanged(m_isSearching, value))
        Q_EMIT isSearchingChanged();
}

void PDFViewerController::setHasSelection(bool value)
{
    if (storeIfChanged(m_hasSelection, value))
        Q_EMIT hasSelectionChanged();
}

void PDFViewerController::setCurrentPage(int value)
{
    if (storeIfChanged(m_currentPage, value))
        Q_EMIT currentPageChanged();
}

void PDFViewerController::setPageCount(int value)
{
    if (storeIfChanged(m_pageCount, value))
        Q_EMIT pageCountChanged();
}

void PDFViewerController::setCanGoBack(bool value)
{
    if (storeIfChanged(m_canGoBack, value))
        Q_EMIT canGoBackChanged();
}

void PDFViewerController::setCanGoForward(bool value)
{
    if (storeIfChanged(m_canGoForward, value))
        Q_EMIT canGoForwardChanged();
}

void PDFViewerController::setBookmarks(const QList<Bookmark> &value)
{
    if (storeIfChanged(m_bookmarks, value))
        Q_EMIT bookmarksChanged();
}

std::optional<QString> PDFViewerController::paperId() const
{
    return m_request ? m_request->paperId : std::nullopt;
}

// The view's state

void PDFViewerController::handleSelectionChange()
{
    const std::optional<pdf::Selection> selection = m_pdfView ? m_pdfView->currentSelection() : std::nullopt;
    // A selection whose string is empty counts as none.
    setHasSelection(selection && !selection->string().isEmpty());
}

void PDFViewerController::handlePageChange()
{
    if (!m_pdfView)
        return;
    const std::optional<int> pageIndex = m_pdfView->currentPageIndex();
    // Without a page or a document the last published values stay.
    if (!pageIndex || !m_pdfView->document())
        return;
    // Read now; published one turn later, in the order the changes came.
    const int page = *pageIndex + 1;
    const bool back = m_pdfView->canGoBack();
    const bool forward = m_pdfView->canGoForward();
    // Taken now, so a request id set before the queued call runs does not receive this page.
    const std::optional<QUuid> requestId = m_requestId;
    // With this as context, Qt drops the queued call if the controller is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, page, back, forward, requestId] { publishPageChange(page, back, forward, requestId); },
        Qt::QueuedConnection);
}

void PDFViewerController::publishPageChange(int page, bool canGoBack, bool canGoForward,
                                            std::optional<QUuid> requestId)
{
    setCurrentPage(page);
    setCanGoBack(canGoBack);
    setCanGoForward(canGoForward);
    if (requestId)
        m_services.session.updatePage(*requestId, page);
}

// Unlike handlePageChange, publishes before returning and tells the session nothing. A page change
// already queued still runs later and stores the values it read earlier.
void PDFViewerController::refreshNavigationState()
{
    if (!m_pdfView)
        return;
    setCanGoBack(m_pdfView->canGoBack());
    setCanGoForward(m_pdfView->canGoForward());
    const std::optional<int> pageIndex = m_pdfView->currentPageIndex();
    if (pageIndex && m_pdfView->document())
        setCurrentPage(*pageIndex + 1);
}

// The request

void PDFViewerController::applyRequest()
{
    if (!m_request || !m_request->searchText || m_request->searchText->isEmpty())
        return;
    setSearchText(*m_request->searchText);
    // setSearchText may just have started the timer; left running, it would repeat this search 400
    // ms later. An unchanged text starts no timer, hence the direct call.
    m_searchDebounce.stop();
    performSearch();
}

} // namespace quarrylume
