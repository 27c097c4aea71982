#pragma once

#include "library/ImportPicker.h"
#include "library/IndexFilesResponse.h"
#include "library/LibraryServices.h"
#include "library/OffThread.h"
#include "library/PropertyEquality.h"
#include "library/SidebarItem.h"
#include "model/Bookmark.h"
#include "model/LatestRequest.h"
#include "model/Paper.h"
#include "model/SearchResult.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace quarrylume {

// The state and controller of one library window, on the GUI thread. Every
// stored property notifies only when it changes (texts by canonical
// equivalence); `lastImportResult` and in-place list changes always notify.
// Asynchronous operations are coroutines that await service calls on worker
// pools; the view model may be destroyed while they are suspended, so each
// continuation checks a QPointer to it before touching it.
class LibraryViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<quarrylume::Paper> papers READ papers WRITE setPapers NOTIFY papersChanged)
    Q_PROPERTY(QList<quarrylume::SearchResult> searchResults READ searchResults WRITE setSearchResults NOTIFY searchResultsChanged)
    Q_PROPERTY(std::optional<quarrylume::Paper> selectedPaper READ selectedPaper WRITE setSelectedPaper NOTIFY selectedPaperChanged)
    Q_PROPERTY(QString queryText READ queryText WRITE setQueryText NOTIFY queryTextChanged)
    Q_PROPERTY(bool isSearching READ isSearching WRITE setIsSearching NOTIFY isSearchingChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(quarrylume::SidebarItem currentSidebarItem READ currentSidebarItem WRITE setCurrentSidebarItem NOTIFY currentSidebarItemChanged)
    Q_PROPERTY(QStringList allTags READ allTags WRITE setAllTags NOTIFY allTagsChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage WRITE setErrorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isImporting READ isImporting WRITE setIsImporting NOTIFY isImportingChanged)
    Q_PROPERTY(std::optional<quarrylume::IndexFilesResponse> lastImportResult READ lastImportResult WRITE setLastImportResult NOTIFY lastImportResultChanged)
    Q_PROPERTY(std::optional<quarrylume::Paper> confirmDeletePaper READ confirmDeletePaper WRITE setConfirmDeletePaper NOTIFY confirmDeletePaperChanged)
    Q_PROPERTY(bool trashTargeted READ trashTargeted WRITE setTrashTargeted NOTIFY trashTargetedChanged)
    Q_PROPERTY(double importProgress READ importProgress WRITE setImportProgress NOTIFY importProgressChanged)
    Q_PROPERTY(QString importStatus READ importStatus WRITE setImportStatus NOTIFY importStatusChanged)
    Q_PROPERTY(qint64 importingCount READ importingCount WRITE setImportingCount NOTIFY importingCountChanged)
    Q_PROPERTY(qint64 importingTotal READ importingTotal WRITE setImportingTotal NOTIFY importingTotalChanged)
    Q_PROPERTY(bool isCancellingImport READ isCancellingImport WRITE setIsCancellingImport NOTIFY isCancellingImportChanged)
    Q_PROPERTY(std::optional<QString> scrollToId READ scrollToId WRITE setScrollToId NOTIFY scrollToIdChanged)
    Q_PROPERTY(QString importTimeEstimate READ importTimeEstimate WRITE setImportTimeEstimate NOTIFY importTimeEstimateChanged)
    Q_PROPERTY(QList<quarrylume::Bookmark> bookmarks READ bookmarks WRITE setBookmarks NOTIFY bookmarksChanged)
    Q_PROPERTY(qint64 searchFocusRequest READ searchFocusRequest WRITE setSearchFocusRequest NOTIFY searchFocusRequestChanged)
    Q_PROPERTY(QList<QUrl> discoveredPDFs READ discoveredPDFs WRITE setDiscoveredPDFs NOTIFY discoveredPDFsChanged)
    Q_PROPERTY(bool showImportPicker READ showImportPicker WRITE setShowImportPicker NOTIFY showImportPickerChanged)
    Q_PROPERTY(bool isRetagging READ isRetagging WRITE setIsRetagging NOTIFY isRetaggingChanged)
    Q_PROPERTY(double retagProgress READ retagProgress WRITE setRetagProgress NOTIFY retagProgressChanged)
    Q_PROPERTY(qint64 retagCount READ retagCount WRITE setRetagCount NOTIFY retagCountChanged)
    Q_PROPERTY(qint64 retagTotal READ retagTotal WRITE setRetagTotal NOTIFY retagTotalChanged)
    Q_PROPERTY(std::optional<QString> retagResult READ retagResult WRITE setRetagResult NOTIFY retagResultChanged)
    // Derived lists: recomputed on every read; visibleListsChanged follows their inputs.
    Q_PROPERTY(QList<quarrylume::Paper> filteredPapers READ filteredPapers NOTIFY visibleListsChanged)
    Q_PROPERTY(QList<quarrylume::SearchResult> filteredSearchResults READ filteredSearchResults NOTIFY visibleListsChanged)
    Q_PROPERTY(QStringList visiblePaperIds READ visiblePaperIds NOTIFY visibleListsChanged)
    Q_PROPERTY(QStringList visibleTags READ visibleTags NOTIFY visibleListsChanged)

public:
    using SidebarItem = quarrylume::SidebarItem;
    using IndexFilesResponse = quarrylume::IndexFilesResponse;

    static constexpr std::chrono::milliseconds SEARCH_DEBOUNCE{400};
    static inline const QString CURRENTLY_READING_TAG = QStringLiteral("_currently_reading");
    static inline const QString UNTAGGED_TAG = QStringLiteral("Untagged");
    // The wait before a metadata edit asks the grid to scroll to the paper.
    static constexpr std::chrono::milliseconds SCROLL_AFTER_EDIT{50};

    // Opens nothing and loads nothing.
    explicit LibraryViewModel(LibraryServices services, QObject *parent = nullptr);
    ~LibraryViewModel() override;

    // Stored properties.
    const QList<Paper> &papers() const { return m_papers; }
    const QList<SearchResult> &searchResults() const { return m_searchResults; }
    const std::optional<Paper> &selectedPaper() const { return m_selectedPaper; }
    const QString &queryText() const { return m_queryText; }
    bool isSearching() const { return m_isSearching; }
    bool isLoading() const { return m_isLoading; }
    const SidebarItem &currentSidebarItem() const { return m_currentSidebarItem; }
    const QStringList &allTags() const { return m_allTags; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool isImporting() const { return m_isImporting; }
    const std::optional<IndexFilesResponse> &lastImportResult() const { return m_lastImportResult; }
    const std::optional<Paper> &confirmDeletePaper() const { return m_confirmDeletePaper; }
    bool trashTargeted() const { return m_trashTargeted; }
    double importProgress() const { return m_importProgress; }
    const QString &importStatus() const { return m_importStatus; }
    qint64 importingCount() const { return m_importingCount; }
    qint64 importingTotal() const { return m_importingTotal; }
    bool isCancellingImport() const { return m_isCancellingImport; }
    const std::optional<QString> &scrollToId() const { return m_scrollToId; }
    const QString &importTimeEstimate() const { return m_importTimeEstimate; }
    const QList<Bookmark> &bookmarks() const { return m_bookmarks; }
    qint64 searchFocusRequest() const { return m_searchFocusRequest; }
    const QList<QUrl> &discoveredPDFs() const { return m_discoveredPDFs; }
    bool showImportPicker() const { return m_showImportPicker; }
    bool isRetagging() const { return m_isRetagging; }
    double retagProgress() const { return m_retagProgress; }
    qint64 retagCount() const { return m_retagCount; }
    qint64 retagTotal() const { return m_retagTotal; }
    const std::optional<QString> &retagResult() const { return m_retagResult; }

    void setPapers(const QList<Paper> &value);
    void setSearchResults(const QList<SearchResult> &value);
    void setSelectedPaper(const std::optional<Paper> &value);
    void setQueryText(const QString &value);
    void setIsSearching(bool value);
    void setIsLoading(bool value);
    void setCurrentSidebarItem(const SidebarItem &value);
    void setAllTags(const QStringList &value);
    void setErrorMessage(const std::optional<QString> &value);
    void setIsImporting(bool value);
    void setLastImportResult(const std::optional<IndexFilesResponse> &value); // always notifies
    void setConfirmDeletePaper(const std::optional<Paper> &value);
    void setTrashTargeted(bool value);
    void setImportProgress(double value);
    void setImportStatus(const QString &value);
    void setImportingCount(qint64 value);
    void setImportingTotal(qint64 value);
    void setIsCancellingImport(bool value);
    void setScrollToId(const std::optional<QString> &value);
    void setImportTimeEstimate(const QString &value);
    void setBookmarks(const QList<Bookmark> &value);
    void setSearchFocusRequest(qint64 value);
    void setDiscoveredPDFs(const QList<QUrl> &value);
    void setShowImportPicker(bool value);
    void setIsRetagging(bool value);
    void setRetagProgress(double value);
    void setRetagCount(qint64 value);
    void setRetagTotal(qint64 value);
    void setRetagResult(const std::optional<QString> &value);

    // Loading. Asynchronous operations return a task that may be awaited or
    // dropped (it runs to its end either way); none of them throws.

    // Fills `papers` for the current sidebar item (Recently Imported ignores
    // `tag`); failures go to `errorMessage`. The newest load decides `papers`
    // and `isLoading`: the answer of a load overtaken by a newer one is dropped.
    // Papers edited in place while the load runs keep their edits: the answer
    // may have been read before them. A load started for All Papers reloads
    // the tags when it lands, even when its list is dropped or another item is
    // shown by then; so does one that lands while All Papers is shown.
    QCoro::Task<> loadPapers(std::optional<QString> tag = std::nullopt);
    // Reloads the list of the current sidebar item.
    QCoro::Task<> refresh();
    // Stable, by title then authors, localized and case-insensitive; notifies once.
    void sortPapers();
    // Refills `allTags` with the names not beginning with "_"; the newest
    // reload decides.
    QCoro::Task<> loadTags();

    // Search. `search` takes the free text of the parsed query and returns at
    // once: 400 ms after the last call with text it searches; blank text leaves
    // search mode. The newest search or reset decides `searchResults` and
    // `isSearching`: an older search still running is stopped and its answer
    // dropped, without an error.
    void search(const QString &text);
    QCoro::Task<> performSearch(QString text);
    QCoro::Task<> clearSearch();

    // Derived lists, computed from the current `queryText` on every read.
    QList<Paper> filteredPapers() const;
    QList<SearchResult> filteredSearchResults() const;
    QStringList visiblePaperIds() const;
    QStringList visibleTags() const;

    // The tag that fetches the list of `item` (none for All and Recently Imported).
    static std::optional<QString> tagFor(const SidebarItem &item);

    // Edits (LibraryViewModelEdits.cpp). Failures go to `errorMessage`, except
    // for the two bulk operations, which print one line per paper.

    // Defines the trimmed name; reloads the tags, not the papers.
    QCoro::Task<> createTag(QString name);
    // Renames everywhere; a selected tag stays selected under its new name.
    QCoro::Task<> renameTag(QString oldName, QString newName);
    // Removes the definition and every use in one transaction; a selected tag
    // gives way to All Papers.
    QCoro::Task<> deleteTag(QString name);
    // Puts the (trimmed) tag on every visible paper, taking "Untagged" off
    // unless that is the tag, then refreshes; nothing without visible papers.
    QCoro::Task<> applyTagToVisible(QString tag);
    // Takes exactly `tag` off every visible paper, then refreshes.
    QCoro::Task<> removeTagFromVisible(QString tag);
    // Adds the tag, and takes "Untagged" off for any other tag.
    QCoro::Task<> addTag(Paper paper, QString tag);
    QCoro::Task<> removeTag(Paper paper, QString tag);
    // A paper dropped on a sidebar item: tags it (or untags it for All Papers),
    // then shows the item. A failed tag change keeps the current item, so that
    // the reload of another list does not clear the error before it is seen.
    QCoro::Task<> dropPaper(Paper paper, SidebarItem target);
    // Removes the paper from the library, from the list and from the search
    // results, without a reload or a new search.
    QCoro::Task<> deletePaper(Paper paper);
    // Absent values stay as they are; the list is re-sorted and, 50 ms later,
    // `scrollToId` names the paper.
    QCoro::Task<> updatePaperMetadata(Paper paper, std::optional<QString> title, std::optional<QString> authors,
                                      std::optional<qint64> year);
    QCoro::Task<> deleteBookmark(QString bookmarkId);

    // Import (LibraryViewModelImport.cpp).

    // The dialog `openImportPanel` asks; without one it does nothing.
    void setImportPicker(std::shared_ptr<ImportPicker> picker);
    // Asks the picker, finds the PDFs among the chosen files and folders (off
    // the GUI thread) and hands them to importSelected.
    QCoro::Task<> openImportPanel();
    // Drops the files already stored; one new file is imported at once, several
    // (or any when `forceReview`) go to the review sheet (`discoveredPDFs`).
    QCoro::Task<> importSelected(QList<QUrl> files, bool forceReview);
    // Starts importing the files; does nothing for an empty list or while an
    // import runs.
    void startImport(const QStringList &paths);
    // Stops submitting files; tasks not yet begun give back nothing, running
    // ones see their stop token.
    void cancelImport();
    static QString formatTimeEstimate(double seconds);

    // Re-tagging (LibraryViewModelRetag.cpp). Returns at once; does nothing
    // while a re-tag runs.
    void startRetag();

Q_SIGNALS:
    void papersChanged();
    void searchResultsChanged();
    void selectedPaperChanged();
    void queryTextChanged();
    void isSearchingChanged();
    void isLoadingChanged();
    void currentSidebarItemChanged();
    void allTagsChanged();
    void errorMessageChanged();
    void isImportingChanged();
    void lastImportResultChanged();
    void confirmDeletePaperChanged();
    void trashTargetedChanged();
    void importProgressChanged();
    void importStatusChanged();
    void importingCountChanged();
    void importingTotalChanged();
    void isCancellingImportChanged();
    void scrollToIdChanged();
    void importTimeEstimateChanged();
    void bookmarksChanged();
    void searchFocusRequestChanged();
    void discoveredPDFsChanged();
    void showImportPickerChanged();
    void isRetaggingChanged();
    void retagProgressChanged();
    void retagCountChanged();
    void retagTotalChanged();
    void retagResultChanged();
    // Any input of the derived lists changed.
    void visibleListsChanged();

private:
    // An asynchronous operation is a QCoro::Task<> member that
    //  - takes `const QPointer<LibraryViewModel> self(this)` before its first suspension,
    //  - builds each blocking call as a named local (onDatabasePool, or runOffThread on
    //    m_services.pools.imports()) and co_awaits that local,
    //  - returns at once after any co_await when `self` is null,
    //  - writes properties through their setters (editInPlace for in-place changes),
    //  - reports a failed Outcome with setErrorMessage(outcome.error().description()).
    using Changed = void (LibraryViewModel::*)();

    // Stores `value` and notifies, unless it equals the stored one.
    template <typename T>
    void assign(T &field, const T &value, Changed changed)
    {
        if (samePropertyValue(field, value))
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }
    // Lets `edit` change `field` in place, then notifies whatever the result.
    template <typename T, typename Edit>
    void editInPlace(T &field, Edit &&edit, Changed changed)
    {
        std::forward<Edit>(edit)(field);
        Q_EMIT(this->*changed)();
    }

    // Runs a blocking service call on the database pool; await its Outcome.
    template <typename Work>
    auto onDatabasePool(Work work)
    {
        return runOffThread(m_services.pools.database(), std::move(work));
    }

    // Starts loadTags without waiting for it.
    void startTagReload();

    // An in-place edit of listed papers, by paper id; a paper it names that is
    // not in the list is left alone.
    using PaperListEdit = std::function<void(QList<Paper> &)>;
    // Applies `edit` to `papers` (notifying) and keeps it for the answer of the
    // load under way, if any, which may have been read before the edit.
    void editListedPapers(const PaperListEdit &edit);
    // Keeps `edit` only, for an edit of a paper that is not listed now.
    void keepForLoadUnderWay(const PaperListEdit &edit);
    // After a tag was renamed or deleted: a list showing that tag gives way to
    // `replacement`; any other list is reloaded. The tags reload either way.
    QCoro::Task<> followTagChange(QString changedTag, SidebarItem replacement);
    // Starts refresh without waiting for it.
    void startRefresh();

    // Edits the first listed paper with `paperId` in place, telling whether one
    // is listed; kept for the load under way either way.
    // `replay`, when given, is what a load under way gets instead of `edit`.
    bool editFirstListed(const QString &paperId, const std::function<void(Paper &)> &edit,
                         const std::function<void(Paper &)> &replay = {});
    // Edits of the first listed paper with `paperId` and of the selection if it
    // is that paper, in place. `edit` is kept: it captures nothing by reference.
    void editTagsOf(const QString &paperId, const std::function<void(QStringList &)> &edit);
    // addTag and removeTag, telling whether they succeeded.
    QCoro::Task<bool> addTagReporting(Paper paper, QString tag);
    // Runs one tag statement of `paperId` on the database pool: true when it
    // succeeded; false when it failed (its error shown) or this went away.
    QCoro::Task<bool> changeTagInStore(QString paperId, QString tag, bool add);
    QCoro::Task<bool> removeTagReporting(Paper paper, QString tag);

    QCoro::Task<> runImport(QStringList paths, std::stop_token stop);
    QCoro::Task<> retagAll();
    QCoro::Task<> debouncedSearch(QString text, LatestRequest::Ticket ticket);
    QCoro::Task<> runSearch(QString text, LatestRequest::Ticket ticket);

    LibraryServices m_services;

    QList<Paper> m_papers;
    QList<SearchResult> m_searchResults;
    std::optional<Paper> m_selectedPaper;
    QString m_queryText;
    bool m_isSearching = false;
    bool m_isLoading = false;
    SidebarItem m_currentSidebarItem = SidebarItem::all();
    QStringList m_allTags;
    std::optional<QString> m_errorMessage;
    bool m_isImporting = false;
    std::optional<IndexFilesResponse> m_lastImportResult;
    std::optional<Paper> m_confirmDeletePaper;
    bool m_trashTargeted = false;
    double m_importProgress = 0;
    QString m_importStatus;
    qint64 m_importingCount = 0;
    qint64 m_importingTotal = 0;
    bool m_isCancellingImport = false;
    std::optional<QString> m_scrollToId;
    QString m_importTimeEstimate;
    QList<Bookmark> m_bookmarks;
    qint64 m_searchFocusRequest = 0;
    // Paper-list and tag-list loads; only the newest one's answer is applied.
    LatestRequest m_loads;
    LatestRequest m_tagLoads;
    // The newest paper load has not landed yet; the in-place edits of papers
    // made since it started, in order, to be applied to its answer.
    bool m_loadUnderWay = false;
    QList<PaperListEdit> m_editsDuringLoad;
    // The pending or running search, or the reset after it: a newer one stops
    // a search still waiting for the pause to end or for its statement.
    LatestRequest m_searches;
    QList<QUrl> m_discoveredPDFs;
    bool m_showImportPicker = false;
    // Cancels the running import; none when idle.
    std::optional<std::stop_source> m_currentImportTask;
    std::shared_ptr<ImportPicker> m_importPicker;
    bool m_isRetagging = false;
    double m_retagProgress = 0;
    qint64 m_retagCount = 0;
    qint64 m_retagTotal = 0;
    std::optional<QString> m_retagResult;
};

} // namespace quarrylume
