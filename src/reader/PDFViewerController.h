#pragma once

#include "model/Bookmark.h"
#include "model/LatestRequest.h"
#include "pdf/Document.h"
#include "pdf/Outline.h"
#include "reader/DocumentLayout.h"
#include "reader/OutlineElement.h"
#include "reader/PDFOpenRequest.h"
#include "reader/PDFSearchResult.h"
#include "reader/PdfView.h"
#include "reader/ReaderServices.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

namespace quarrylume {

// The controller of one reader window, on the GUI thread. It owns the
// window's page view, mirrors its page, history and selection into
// properties, builds the outline, runs the debounced search inside the paper,
// lists and removes the paper's bookmarks and reports page changes to the
// reading session. Properties notify only when they change (texts by
// canonical equivalence), except `outline` and `searchResults`, which notify
// on every set. Tasks started here may outlive it; each continuation checks
// that the controller still exists.
class PDFViewerController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<quarrylume::OutlineElement> outline READ outline NOTIFY outlineChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QList<quarrylume::PDFSearchResult> searchResults READ searchResults NOTIFY searchResultsChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY hasSelectionChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pageCountChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY canGoBackChanged)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY canGoForwardChanged)
    Q_PROPERTY(QList<quarrylume::Bookmark> bookmarks READ bookmarks NOTIFY bookmarksChanged)
    Q_PROPERTY(std::optional<QUuid> requestId READ requestId WRITE setRequestId NOTIFY requestIdChanged)
    Q_PROPERTY(std::optional<quarrylume::PDFOpenRequest> request READ request WRITE setRequest NOTIFY requestChanged)

public:
    static constexpr std::chrono::milliseconds SEARCH_DEBOUNCE{400};

    explicit PDFViewerController(ReaderServices services = ReaderServices::shared(), QObject *parent = nullptr);
    ~PDFViewerController() override;

    // The window's only page view, made with the controller and without a
    // parent; the window may place it among its widgets. Deleted with the
    // controller unless the window's widgets deleted it first (then null).
    PdfView *pdfView() const { return m_pdfView; }

    const QList<OutlineElement> &outline() const { return m_outline; }
    const QString &searchText() const { return m_searchText; }
    const QList<PDFSearchResult> &searchResults() const { return m_searchResults; }
    bool isSearching() const { return m_isSearching; }
    bool hasSelection() const { return m_hasSelection; }
    int currentPage() const { return m_currentPage; } // 1-based
    int pageCount() const { return m_pageCount; }
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }
    const QList<Bookmark> &bookmarks() const { return m_bookmarks; }
    const std::optional<QUuid> &requestId() const { return m_requestId; }
    const std::optional<PDFOpenRequest> &request() const { return m_request; }

    // A changed text schedules a search 400 ms later.
    void setSearchText(const QString &value);
    void setRequestId(const std::optional<QUuid> &value);
    // Every set, equal or not, applies the request (a search text searches at once).
    void setRequest(const std::optional<PDFOpenRequest> &value);

    // The view's history and page, at once (after the window made it go back or forward).
    void refreshNavigationState();
    // Searches the paper now when the window's file is in the library and a
    // text and a document are there; while the document is still loading, the
    // search is seen running and starts when it arrives, with the text then
    // current; otherwise clears the results.
    void performSearch();

    // The paper's bookmarks; empty without a paper or when they cannot be read.
    // The newest reload decides: an older answer arriving later is dropped.
    QCoro::Task<> loadBookmarks();
    // Deletes the bookmark and reloads the list; a failure is printed and keeps the list.
    QCoro::Task<> removeBookmark(QString bookmarkId);

    // The window's document is being opened: a search asked for meanwhile waits for it.
    void documentLoadStarted();
    // The load ended without a document: a waiting search ends with no results.
    void documentLoadFailed();
    // Shows the document (opened on the GUI thread, or null), which ends a
    // load; the outline and page count follow one event-loop turn later.
    void setDocument(std::shared_ptr<pdf::Document> document);
    // The same with the document's layout read beforehand (off the GUI thread)
    // and, when given, the renderer that read it, kept to render the pages.
    void setDocument(std::shared_ptr<pdf::Document> document, DocumentLayout layout,
                     std::unique_ptr<PdfPageRenderer> renderer = nullptr);
    // The outline below a node's children, with fresh ids.
    static QList<OutlineElement> buildOutline(const QList<pdf::OutlineItem> &children);

    // Selects the passage on the page (1-based) and scrolls to it; goes to the
    // page when it cannot be found; does nothing without such a page.
    void jumpToPassage(const QString &text, qint64 page);

Q_SIGNALS:
    void outlineChanged();
    void searchTextChanged();
    void searchResultsChanged();
    void isSearchingChanged();
    void hasSelectionChanged();
    void currentPageChanged();
    void pageCountChanged();
    void canGoBackChanged();
    void canGoForwardChanged();
    void bookmarksChanged();
    void requestIdChanged();
    void requestChanged();

private:
    void handlePageChange();
    void handleSelectionChange();
    void publishPageChange(int page, bool canGoBack, bool canGoForward, std::optional<QUuid> requestId);
    void applyRequest();
    void scheduleSearch();
    QCoro::Task<> runSearch(QString paperId, QString query, LatestRequest::Ticket ticket);
    void endDocumentLoad();
    std::optional<QString> paperId() const;

    void setOutline(const QList<OutlineElement> &value);
    void setSearchResults(const QList<PDFSearchResult> &value);
    void setIsSearching(bool value);
    void setHasSelection(bool value);
    void setCurrentPage(int value);
    void setPageCount(int value);
    void setCanGoBack(bool value);
    void setCanGoForward(bool value);
    void setBookmarks(const QList<Bookmark> &value);

    ReaderServices m_services;
    QPointer<PdfView> m_pdfView;
    QList<OutlineElement> m_outline;
    QString m_searchText;
    QList<PDFSearchResult> m_searchResults;
    bool m_isSearching = false;
    bool m_hasSelection = false;
    int m_currentPage = 1;
    int m_pageCount = 0;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    QList<Bookmark> m_bookmarks;
    LatestRequest m_bookmarkLoads;
    QTimer m_searchDebounce; // stopping it cancels the wait
    // The search whose answer is awaited; a newer one makes older answers stale.
    LatestRequest m_searches;
    QMetaObject::Connection m_outlineArrival;
    bool m_documentLoading = false;
    bool m_searchAwaitsDocument = false; // asked for while the document was loading
    std::optional<QUuid> m_requestId;
    std::optional<PDFOpenRequest> m_request;
};

} // namespace quarrylume
