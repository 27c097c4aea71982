/*
 * Keeps the papers, search results and tags of a library window on the GUI thread and fills them
 * from blocking service calls run on the database pool. Paper loads, tag reloads and searches each
 * draw tickets from their own LatestRequest, so only the newest request of a kind may write its
 * answer. Edits made during a paper load are also queued and replayed on the answer. The filtered
 * lists are not stored: they are computed from the stored lists, the query text and the sidebar
 * item when read.
 */
#include "library/LibraryViewModel.h"

#include "library/Delay.h"
#include "library/LibraryFilters.h"
#include "library/ParsedQuery.h"
#include "model/Console.h"
#include "model/TextRules.h"

#include <QCoroFuture>
#include <QPointer>

#include <algorithm>

namespace quarrylume {

LibraryViewModel::LibraryViewModel(LibraryServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // Signal to signal: a change of one of these inputs also announces the derived lists. A new
    // input read by filteredPapers, filteredSearchResults or visiblePaperIds must be added here,
    // or views keep showing the old lists.
    for (const Changed input : {&LibraryViewModel::queryTextChanged, &LibraryViewModel::papersChanged,
                                &LibraryViewModel::searchResultsChanged,
                                &LibraryViewModel::currentSidebarItemChanged, &LibraryViewModel::isSearchingChanged})
        connect(this, input, this, &LibraryViewModel::visibleListsChanged);
}

LibraryViewModel::~LibraryViewModel()
{
    // Only asks the import to stop and does not wait for it.
    if (m_currentImportTask)
        m_currentImportTask->request_stop();
}

// Setters

void LibraryViewModel::setPapers(const QList<Paper> &value) { assign(m_papers, value, &LibraryViewModel::papersChanged); }
void LibraryViewModel::setSearchResults(const QList<SearchResult> &value) { assign(m_searchResults, value, &LibraryViewModel::searchResultsChanged); }
void LibraryViewModel::setSelectedPaper(const std::optional<Paper> &value) { assign(m_selectedPaper, value, &LibraryViewModel::selectedPaperChanged); }
// Stores and notifies only; a search starts through search() or performSearch().
void LibraryViewModel::setQueryText(const QString &value) { assign(m_queryText, value, &LibraryViewModel::queryTextChanged); }
void LibraryViewModel::setIsSearching(bool value) { assign(m_isSearching, value, &LibraryViewModel::isSearchingChanged); }
void LibraryViewModel::setIsLoading(bool value) { assign(m_isLoading, value, &LibraryViewModel::isLoadingChanged); }
// Selecting an item does not fetch its list: the caller follows with refresh() or loadPapers().
void LibraryViewModel::setCurrentSidebarItem(const SidebarItem &value) { assign(m_currentSidebarItem, value, &LibraryViewModel::currentSidebarItemChanged); }
void LibraryViewModel::setAllTags(const QStringList &value) { assign(m_allTags, value, &LibraryViewModel::allTagsChanged); }
void LibraryViewModel::setErrorMessage(const std::optional<QString> &value) { assign(m_errorMessage, value, &LibraryViewModel::errorMessageChanged); }
void LibraryViewModel::setIsImporting(bool value) { assign(m_isImporting, value, &LibraryViewModel::isImportingChanged); }
void LibraryViewModel::setConfirmDeletePaper(const std::optional<Paper> &value) { assign(m_confirmDeletePaper, value, &LibraryViewModel::confirmDeletePaperChanged); }
void LibraryViewModel::setTrashTargeted(bool value) { assign(m_trashTargeted, value, &LibraryViewModel::trashTargetedChanged); }
void LibraryViewModel::setImportProgress(double value) { assign(m_importProgress, value, &LibraryViewModel::importProgressChanged); }
void LibraryViewModel::setImportStatus(const QString &value) { assign(m_importStatus, value, &LibraryViewModel::importStatusChanged); }
void LibraryViewModel::setImportingCount(qint64 value) { assign(m_importingCount, value, &LibraryViewModel::importingCountChanged); }
void LibraryViewModel::setImportingTotal(qint64 value) { assign(m_importingTotal, value, &LibraryViewModel::importingTotalChanged); }
void LibraryViewModel::setIsCancellingImport(bool value) { assign(m_isCancellingImport, value, &LibraryViewModel::isCancellingImportChanged); }
// An equal value does not notify, so scrolling to the same paper twice needs another value, such
// as none, in between.
void LibraryViewModel::setScrollToId(const std::optional<QString> &value) { assign(m_scrollToId, value, &LibraryViewModel::scrollToIdChanged); }
void LibraryViewModel::setImportTimeEstimate(const QString &value) { assign(m_importTimeEstimate, value, &LibraryViewModel::importTimeEstimateChanged); }
void LibraryViewModel::setBookmarks(const QList<Bookmark> &value) { assign(m_bookmarks, value, &LibraryViewModel::bookmarksChanged); }
void LibraryViewModel::setSearchFocusRequest(qint64 value) { assign(m_searchFocusRequest, value, &LibraryViewModel::searchFocusRequestChanged); }
void LibraryViewModel::setDiscoveredPDFs(const QList<QUrl> &value) { assign(m_discoveredPDFs, value, &LibraryViewModel::discoveredPDFsChanged); }
void LibraryViewModel::setShowImportPicker(bool value) { assign(m_showImportPicker, value, &LibraryViewModel::showImportPickerChanged); }
void LibraryViewModel::setIsRetagging(bool value) { assign(m_isRetagging, value, &LibraryViewModel::isRetaggingChanged); }
void LibraryViewModel::setRetagProgress(double value) { assign(m_retagProgress, value, &LibraryViewModel::retagProgressChanged); }
void LibraryViewModel::setRetagCount(qint64 value) { assign(m_retagCount, value, &LibraryViewModel::retagCountChanged); }
void LibraryViewModel::setRetagTotal(qint64 value) { assign(m_retagTotal, value, &LibraryViewModel::retagTotalChanged); }
void LibraryViewModel::setRetagResult(const std::optional<QString> &value) { assign(m_retagResult, value, &LibraryViewModel::retagResultChanged); }

void LibraryViewModel::setLastImportResult(const std::optional<IndexFilesResponse> &value)
{
    // No equality: every assignment is a change.
    m_lastImportResult = value;
    Q_EMIT lastImportResultChanged();
}

// Loading

std::optional<QString> LibraryViewModel::tagFor(const SidebarItem &item)
{
    switch (item.kind()) {
    case SidebarItem::Kind::Tag:
        return item.tagName();
    case SidebarItem::Kind::CurrentlyReading:
        return CURRENTLY_READING_TAG;
    // Neither has a tag to fetch by; loadPapers tells the two apart by the item's kind.
    case SidebarItem::Kind::All:
    case SidebarItem::Kind::RecentlyImported:
        break;
    }
    return std::nullopt;
}

QCoro::Task<> LibraryViewModel::loadPapers(std::optional<QString> tag)
{
    // The coroutine can outlive this object, so `this` may dangle after a suspension; the QPointer
    // turns null instead.
    const QPointer<LibraryViewModel> self(this);
    const LatestRequest::Ticket ticket = m_loads.start();
    m_loadUnderWay = true;
    m_editsDuringLoad.clear(); // this load reads after them
    setIsLoading(true);
    setErrorMessage(std::nullopt);

    // Taken before the suspension, because the user may select another item while the fetch runs.
    const SidebarItem::Kind startedFor = m_currentSidebarItem.kind();
    const NativeLibraryService &library = m_services.library;
    // The work captures the service and plain values, not `this`, so the worker does not depend on
    // the view model's lifetime. The last import date is read while the lambda is built, which
    // keeps the settings on the GUI thread.
    const QFuture<Outcome<QList<Paper>>> request = startedFor == SidebarItem::Kind::RecentlyImported
        ? onDatabasePool([&library, since = m_services.settings.lastImportDate()] {
              return library.fetchRecentlyImported(since);
          })
        : onDatabasePool([&library, tag] { return library.fetchPapers(tag); });
    const auto fetched = co_await request;
    // Must come before the ticket check, which already reads a member.
    if (!self)
        co_return;
    if (!m_loads.isCurrent(ticket)) {
        // A newer load decides the list. The tags an All Papers load was to
        // reload are reloaded all the same: the newer list may not reload them.
        if (fetched.succeeded() && startedFor == SidebarItem::Kind::All)
            startTagReload();
        co_return;
    }
    // Reached by the newest load alone. An overtaken load leaves the flag and the queued edits to
    // its successor.
    m_loadUnderWay = false;
    const QList<PaperListEdit> editsMeanwhile = std::exchange(m_editsDuringLoad, {});

    // The list shown so far stays. Edits made through editListedPapers are already in it, so
    // dropping the queue loses nothing there.
    if (!fetched.succeeded()) {
        setErrorMessage(fetched.error().description());
        setIsLoading(false);
        co_return;
    }
    // Read before the edits made meanwhile, perhaps: they stand.
    QList<Paper> papers = fetched.value();
    // Replayed in the order made. The answer may already contain an edit, so an edit must give the
    // same list when applied twice: setting a title qualifies, appending a tag without checking
    // for it would not.
    for (const PaperListEdit &edit : editsMeanwhile)
        edit(papers);
    setPapers(papers);
    // The item may have changed while the fetch ran; the current one decides.
    const SidebarItem::Kind current = m_currentSidebarItem.kind();
    if (current != SidebarItem::Kind::RecentlyImported)
        sortPapers(); // Recently Imported keeps the newest-first order
    if (current == SidebarItem::Kind::All || startedFor == SidebarItem::Kind::All)
        startTagReload();
    if (current == SidebarItem::Kind::All)
        m_services.spotlight.indexPapers(papers);
    setIsLoading(false);
}

// The tag is worked out at the call, not when the load lands. No member is used after the await,
// so no QPointer is needed.
QCoro::Task<> LibraryViewModel::refresh()
{
    QCoro::Task<> loading = loadPapers(tagFor(m_currentSidebarItem));
    co_await loading;
}

void LibraryViewModel::sortPapers()
{
    editInPlace(
        m_papers,
        [](QList<Paper> &papers) {
            // Titles that differ only in case count as equal, so the authors decide: "alpha" by
            // Young comes after "Alpha" by Baker. Papers equal in both keep their previous order.
            std::stable_sort(papers.begin(), papers.end(), [](const Paper &a, const Paper &b) {
                const int byTitle = text::compareLocalizedCaseInsensitive(a.title, b.title);
                if (byTitle != 0)
                    return byTitle < 0;
                return text::compareLocalizedCaseInsensitive(a.authors, b.authors) < 0;
            });
        },
        &LibraryViewModel::papersChanged);
}

QCoro::Task<> LibraryViewModel::loadTags()
{
    const QPointer<LibraryViewModel> self(this);
    // Separate from the tickets of paper loads, so reloading tags does not make a paper load
    // stale.
    const LatestRequest::Ticket ticket = m_tagLoads.start();
    const NativeLibraryService &library = m_services.library;
    const auto request = onDatabasePool([&library] { return library.fetchAllTags(); });
    const auto fetched = co_await request;
    // Uses no member, so it may precede the check of `self`. The tags shown so far stay.
    if (!fetched.succeeded()) {
        printLine(QStringLiteral("Error rebuilding tags: ") + fetched.error().description());
        co_return;
    }
    if (!self || !m_tagLoads.isCurrent(ticket))
        co_return; // a newer reload, started after a later edit, decides
    QStringList visible;
    for (const QString &tag : fetched.value()) {
        if (!isHiddenTag(tag))
            visible.append(tag);
    }
    setAllTags(visible);
}

void LibraryViewModel::startTagReload()
{
    loadTags(); // runs on by itself; continuations are guarded
}

void LibraryViewModel::editListedPapers(const PaperListEdit &edit)
{
    editInPlace(m_papers, edit, &LibraryViewModel::papersChanged);
    keepForLoadUnderWay(edit);
}

void LibraryViewModel::keepForLoadUnderWay(const PaperListEdit &edit)
{
    // With no load running there is no answer to correct, so the edit is not kept.
    if (m_loadUnderWay)
        m_editsDuringLoad.append(edit);
}

void LibraryViewModel::startRefresh()
{
    refresh(); // runs on by itself; continuations are guarded
}

// Search

void LibraryViewModel::search(const QString &text)
{
    // The ticket is drawn at the call, before the pause. With text arriving at 0 ms and 300 ms,
    // the first search is stale from 300 ms on and only the second one runs, at about 700 ms.
    if (!text::trimmedSpacesAndTabs(text).isEmpty())
        debouncedSearch(text, m_searches.start()); // stops the pending or running search
    else
        clearSearch();
}

QCoro::Task<> LibraryViewModel::debouncedSearch(QString text, LatestRequest::Ticket ticket)
{
    const QPointer<LibraryViewModel> self(this);
    QCoro::Task<> pause = sleepFor(SEARCH_DEBOUNCE, ticket.stopToken());
    co_await pause;
    if (!self || !m_searches.isCurrent(ticket))
        co_return;
    // The same ticket carries on into the query, so text typed while it runs still overtakes it.
    QCoro::Task<> searching = runSearch(std::move(text), std::move(ticket));
    co_await searching;
}

QCoro::Task<> LibraryViewModel::performSearch(QString text)
{
    // Skips the pause; the new ticket also overtakes a debounced search that is still waiting.
    QCoro::Task<> searching = runSearch(std::move(text), m_searches.start());
    co_await searching;
}

QCoro::Task<> LibraryViewModel::runSearch(QString text, LatestRequest::Ticket ticket)
{
    const QPointer<LibraryViewModel> self(this);
    // Search mode begins before the answer arrives, so the previous results show until then. An
    // empty text still runs the query, but outside search mode.
    setIsSearching(!text.isEmpty());
    setIsLoading(true);
    const NativeSearchService &service = m_services.search;
    const auto request = onDatabasePool(
        [&service, text, stop = ticket.stopToken()] { return service.search(text, stop); });
    const auto found = co_await request;
    // Leaves isLoading alone, since whatever overtook this search sets it.
    if (!self || !m_searches.isCurrent(ticket))
        co_return; // superseded: stopped, and the newer search or reset decides
    if (found.succeeded())
        setSearchResults(found.value());
    else
        setErrorMessage(found.error().description());
    setIsLoading(false);
}

QCoro::Task<> LibraryViewModel::clearSearch()
{
    // Without this a running search could land later and refill the results cleared below.
    m_searches.supersede(); // a search still waiting or running no longer counts
    setIsSearching(false);
    setSearchResults({});
    setIsLoading(false);
    co_return;
}

// Derived lists

QList<Paper> LibraryViewModel::filteredPapers() const
{
    return filterPapers(m_papers, ParsedQuery::parse(m_queryText));
}

QList<SearchResult> LibraryViewModel::filteredSearchResults() const
{
    // Outside All Papers a result must also belong to the listed papers: with three papers under a
    // tag and ten hits, at most the hits among those three remain.
    return filterSearchResults(m_searchResults, m_papers, ParsedQuery::parse(m_queryText),
                               m_currentSidebarItem.kind() != SidebarItem::Kind::All);
}

QStringList LibraryViewModel::visiblePaperIds() const
{
    QStringList ids;
    // Follows the list on screen, in its order: search results in search mode, papers otherwise.
    if (m_isSearching) {
        for (const SearchResult &result : filteredSearchResults())
            ids.append(result.paperId);
    } else {
        for (const Paper &paper : filteredPapers())
            ids.append(paper.id);
    }
    return ids;
}

QStringList LibraryViewModel::visibleTags() const
{
    // Tags come from the listed papers, so a search result whose paper is not listed adds none.
    return visibleTagNames(m_papers, visiblePaperIds());
}

} // namespace quarrylume
