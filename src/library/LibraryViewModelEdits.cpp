// Tag, drop, removal, metadata and bookmark edits of the library window.
#include "library/LibraryViewModel.h"

#include "library/Delay.h"
#include "model/Console.h"
#include "model/TextRules.h"
#include "store/DatabaseManager.h"

#include <QCoroFuture>
#include <QPointer>

#include <algorithm>

namespace quarrylume {

namespace {

// OR IGNORE skips a row that a uniqueness rule on the table would refuse, so tagging a paper that
// already holds the tag does not count as an error.
const QString INSERT_TAG = QStringLiteral("INSERT OR IGNORE INTO tags (paper_id, tag) VALUES (?, ?)");
// Which stored tag matches is decided by SQL equality here, whereas the lists in memory are
// compared with text::canonicallyEqual.
const QString DELETE_TAG = QStringLiteral("DELETE FROM tags WHERE paper_id = ? AND tag = ?");
const QString SELECT_PAPER = QStringLiteral("SELECT * FROM papers WHERE id = ?");

// Uses the same comparison as removeEvery, so a tag found here is one that removeEvery would take
// out. An empty list gives false.
bool holdsTag(const QStringList &tags, const QString &tag)
{
    return std::any_of(tags.cbegin(), tags.cend(), [&](const QString &held) { return text::canonicallyEqual(held, tag); });
}

void removeEvery(QStringList &tags, const QString &tag)
{
    tags.removeIf([&](const QString &held) { return text::canonicallyEqual(held, tag); });
}

// The visible ids, each once.
QStringList distinctIds(QStringList ids)
{
    // Keeps the first occurrence of each id and the order of the rest: a, b, a becomes a, b.
    // Without it the loops over the visible papers would repeat the database work for a paper
    // shown twice.
    ids.removeDuplicates();
    return ids;
}

// Re-reads the paper and mirrors it, when it is still stored.
void mirrorStoredPaper(const NativeLibraryService &library, const CoreSpotlightIndexer &spotlight, const QString &id)
{
    // The paper can be deleted between the write and this read; the empty optional then means
    // there is nothing to index.
    if (const std::optional<Paper> paper = library.fetchPaper(id))
        spotlight.indexPaper(*paper);
}

} // namespace

// Applies the edit to the first paper with this id in m_papers and also hands it to
// keepForLoadUnderWay. A separate replay can be given for that second use; without one, the same
// edit serves both. The result tells whether the paper was in the list at the time of the call,
// not whether a load will bring it.
bool LibraryViewModel::editFirstListed(const QString &paperId, const std::function<void(Paper &)> &edit,
                                       const std::function<void(Paper &)> &replay)
{
    // Turns an edit of one paper into an edit of a whole list. The id and the change are captured
    // by value because the result can be kept after this call has returned. A list without the
    // paper is left as it is.
    const auto onFirst = [paperId](const std::function<void(Paper &)> &change) -> PaperListEdit {
        return [paperId, change](QList<Paper> &papers) {
            const auto first = std::find_if(papers.begin(), papers.end(),
                                            [&](const Paper &paper) { return paper.id == paperId; });
            if (first != papers.end())
                change(*first);
        };
    };
    // Checked beforehand so that editInPlace, which is given papersChanged, is not run for a list
    // that does not hold the paper.
    const bool listed = std::any_of(m_papers.cbegin(), m_papers.cend(),
                                    [&](const Paper &paper) { return paper.id == paperId; });
    if (listed)
        editInPlace(m_papers, onFirst(edit), &LibraryViewModel::papersChanged);
    keepForLoadUnderWay(onFirst(replay ? replay : edit)); // the list a load brings may hold it
    return listed;
}

// Brings the copies of one paper into line: the listed one, the one a running load may deliver,
// and the selected one. The edit can therefore run several times, each time on a different tag
// list, so it must not count on running once.
void LibraryViewModel::editTagsOf(const QString &paperId, const std::function<void(QStringList &)> &edit)
{
    editFirstListed(paperId, [edit](Paper &paper) { edit(paper.tags); });
    // The selection is a separate copy of the paper, so editing the list does not reach it. This
    // test also ensures that the optional holds a value when the edit dereferences it.
    if (m_selectedPaper && m_selectedPaper->id == paperId)
        editInPlace(m_selectedPaper, [&](std::optional<Paper> &paper) { edit(paper->tags); },
                    &LibraryViewModel::selectedPaperChanged);
}

QCoro::Task<> LibraryViewModel::createTag(QString name)
{
    // A QPointer turns null when its object is destroyed. The view model can go away while the
    // coroutine is suspended, so self is tested after the wait and before any member is touched.
    const QPointer<LibraryViewModel> self(this);
    const QString trimmed = text::trimmedSpacesAndTabs(name);
    if (trimmed.isEmpty())
        co_return;
    const NativeLibraryService &library = m_services.library;
    // The job captures the service and a copy of the name, not this, so it can finish even if the
    // view model is gone by then.
    const auto creating = onDatabasePool([&library, trimmed] { library.createTag(trimmed); });
    const auto created = co_await creating;
    if (!self)
        co_return;
    if (!created.succeeded()) {
        setErrorMessage(created.error().description());
        co_return;
    }
    startTagReload();
}

QCoro::Task<> LibraryViewModel::renameTag(QString oldName, QString newName)
{
    const QPointer<LibraryViewModel> self(this);
    DatabaseManager &db = m_services.library.db();
    const auto renaming = onDatabasePool([&db, oldName, newName] { db.renameTag(oldName, newName); });
    const auto renamed = co_await renaming;
    if (!self)
        co_return;
    if (!renamed.succeeded()) {
        setErrorMessage(renamed.error().description());
        co_return;
    }
    // The sidebar has to select the tag by its trimmed name: a new name of " ml " selects "ml". A
    // new name of nothing but spaces or tabs keeps the old tag as the selection.
    const QString trimmed = text::trimmedSpacesAndTabs(newName);
    QCoro::Task<> following = followTagChange(oldName, SidebarItem::tag(trimmed.isEmpty() ? oldName : trimmed));
    co_await following;
}

// Deletes the tag inside one transaction, then lets followTagChange update the window. If the
// deleted tag was the one shown, the sidebar moves to All, since that tag no longer exists to be
// listed.
QCoro::Task<> LibraryViewModel::deleteTag(QString name)
{
    const QPointer<LibraryViewModel> self(this);
    DatabaseManager &db = m_services.library.db();
    const auto deleting = onDatabasePool(
        [&db, name] { db.inTransaction([&](const DatabaseTurn &turn) { turn.deleteTag(name); }); });
    const auto deleted = co_await deleting;
    if (!self)
        co_return;
    if (!deleted.succeeded()) {
        setErrorMessage(deleted.error().description());
        co_return;
    }
    QCoro::Task<> following = followTagChange(name, SidebarItem::all());
    co_await following;
}

// Shared last step of renaming and deleting a tag. If the sidebar shows the changed tag, it is
// moved to the replacement; otherwise the current list is refreshed in place, because its papers
// may carry the changed tag. Both paths end by reloading the tags.
QCoro::Task<> LibraryViewModel::followTagChange(QString changedTag, SidebarItem replacement)
{
    const QPointer<LibraryViewModel> self(this);
    // Compared after the database work, so it is the item shown now that counts, even if the user
    // moved on during the wait.
    if (m_currentSidebarItem == SidebarItem::tag(changedTag)) {
        setCurrentSidebarItem(replacement); // the window follows and reloads
        startTagReload();
        co_return;
    }
    QCoro::Task<> reloading = refresh();
    co_await reloading;
    if (self)
        startTagReload();
}

// Tags the visible papers one after another. A failure is printed and the loop goes on with the
// next paper, unlike the single-paper edits, which set the error message and stop.
QCoro::Task<> LibraryViewModel::applyTagToVisible(QString tag)
{
    const QPointer<LibraryViewModel> self(this);
    // The ids are fixed before the first wait, so a list that changes while the loop runs does not
    // alter which papers are tagged.
    const QStringList ids = distinctIds(visiblePaperIds());
    if (ids.isEmpty())
        co_return;
    const NativeLibraryService &library = m_services.library;
    const CoreSpotlightIndexer &spotlight = m_services.spotlight;
    const QString trimmed = text::trimmedSpacesAndTabs(tag);
    // Applying UNTAGGED_TAG itself must skip the delete below, or the row just inserted would be
    // removed again. With another tag, the paper gains that tag and loses UNTAGGED_TAG.
    const bool untag = tag != UNTAGGED_TAG;
    for (const QString &id : ids) {
        // Each statement is a turn of its own; other work may run in between.
        const auto tagging = onDatabasePool([&library, &spotlight, id, trimmed, untag] {
            DatabaseManager &db = library.db();
            db.execute(INSERT_TAG, {id, trimmed});
            // Indexed after the insert as well as after the delete, so the new tag is already
            // mirrored if the second statement fails.
            mirrorStoredPaper(library, spotlight, id);
            if (untag) {
                db.execute(DELETE_TAG, {id, UNTAGGED_TAG});
                mirrorStoredPaper(library, spotlight, id);
            }
        });
        const auto tagged = co_await tagging;
        // Uses locals alone, which is why the failure can be printed before self is tested.
        if (!tagged.succeeded())
            printLine(QStringLiteral("Failed to tag ") + id + QStringLiteral(": ") + tagged.error().description());
        if (!self)
            co_return;
    }
    QCoro::Task<> reloading = refresh();
    co_await reloading;
}

QCoro::Task<> LibraryViewModel::removeTagFromVisible(QString tag)
{
    const QPointer<LibraryViewModel> self(this);
    const QStringList ids = distinctIds(visiblePaperIds());
    if (ids.isEmpty())
        co_return;
    const NativeLibraryService &library = m_services.library;
    const CoreSpotlightIndexer &spotlight = m_services.spotlight;
    for (const QString &id : ids) {
        const auto untagging = onDatabasePool([&library, &spotlight, id, tag] {
            DatabaseManager &db = library.db();
            db.execute(DELETE_TAG, {id, tag});
            // Comes back empty when the paper is no longer stored, so the list must be tested
            // before first() is called.
            const QList<Paper> stored = library.papersFromRows(db.query(SELECT_PAPER, {id}));
            if (!stored.isEmpty())
                spotlight.indexPaper(stored.first());
        });
        const auto untagged = co_await untagging;
        if (!untagged.succeeded())
            printLine(QStringLiteral("Failed to remove tag from ") + id + QStringLiteral(": ")
                      + untagged.error().description());
        if (!self)
            co_return;
    }
    QCoro::Task<> reloading = refresh();
    co_await reloading;
}

// Drops the result; a failed store change has already set the error message in changeTagInStore.
QCoro::Task<> LibraryViewModel::addTag(Paper paper, QString tag)
{
    QCoro::Task<bool> adding = addTagReporting(std::move(paper), std::move(tag));
    co_await adding;
}

// Stores the tag first and edits the copies in memory after that succeeds, so the window does not
// show a tag the database refused. A blank tag counts as success with nothing done. False means
// that a store change failed or the view model is gone.
QCoro::Task<bool> LibraryViewModel::addTagReporting(Paper paper, QString tag)
{
    const QString trimmed = text::trimmedSpacesAndTabs(tag);
    if (trimmed.isEmpty())
        co_return true;
    QCoro::Task<bool> adding = changeTagInStore(paper.id, tag, true);
    // False also covers a destroyed view model, so the code after this test may use members
    // without a check of its own.
    if (!co_await adding)
        co_return false;
    // Looked up again by id: a reload may have replaced the list meanwhile.
    editTagsOf(paper.id, [trimmed](QStringList &tags) {
        // A list reloaded in the meantime may already hold the new tag; appending without this
        // test would show it twice.
        if (!holdsTag(tags, trimmed))
            tags.append(trimmed);
    });

    // Whether UNTAGGED_TAG has to go is read from the paper as the caller passed it. This is a
    // second store change, so if it fails the tag added above stays stored and listed.
    if (trimmed != UNTAGGED_TAG && holdsTag(paper.tags, UNTAGGED_TAG)) {
        QCoro::Task<bool> untagging = changeTagInStore(paper.id, UNTAGGED_TAG, false);
        if (!co_await untagging)
            co_return false;
        editTagsOf(paper.id, [](QStringList &tags) { removeEvery(tags, UNTAGGED_TAG); });
    }
    startTagReload();
    co_return true;
}

QCoro::Task<> LibraryViewModel::removeTag(Paper paper, QString tag)
{
    QCoro::Task<bool> removing = removeTagReporting(std::move(paper), std::move(tag));
    co_await removing;
}

// Same order as adding: the store first, then the copies in memory, then the tag reload. A failed
// removal leaves the lists untouched.
QCoro::Task<bool> LibraryViewModel::removeTagReporting(Paper paper, QString tag)
{
    QCoro::Task<bool> removing = changeTagInStore(paper.id, tag, false);
    if (!co_await removing)
        co_return false;
    editTagsOf(paper.id, [tag](QStringList &tags) { removeEvery(tags, tag); });
    startTagReload();
    co_return true;
}

// Runs one add or remove on the database pool and reports the outcome. It returns false without a
// message when the view model is gone, and sets the error message when the store fails.
QCoro::Task<bool> LibraryViewModel::changeTagInStore(QString paperId, QString tag, bool add)
{
    const QPointer<LibraryViewModel> self(this);
    const NativeLibraryService &library = m_services.library;
    const auto changing = onDatabasePool([&library, paperId, tag, add] {
        if (add)
            library.addTag(paperId, tag);
        else
            library.removeTag(paperId, tag);
    });
    const auto changed = co_await changing;
    if (!self)
        co_return false;
    if (!changed.succeeded()) {
        setErrorMessage(changed.error().description());
        co_return false;
    }
    co_return true;
}

// Translates a drop on a sidebar item into at most one tag change, then selects that item. For
// example, with the tag "ml" shown, a drop on All removes "ml" from the paper, while a drop on the
// tag "new" adds "new" and leaves "ml" in place.
QCoro::Task<> LibraryViewModel::dropPaper(Paper paper, SidebarItem target)
{
    const QPointer<LibraryViewModel> self(this);
    std::optional<QString> tagToAdd;
    std::optional<QString> tagToRemove;
    switch (target.kind()) {
    case SidebarItem::Kind::Tag:
        if (!holdsTag(paper.tags, target.tagName()))
            tagToAdd = target.tagName();
        break;
    case SidebarItem::Kind::CurrentlyReading:
        if (!holdsTag(paper.tags, CURRENTLY_READING_TAG))
            tagToAdd = CURRENTLY_READING_TAG;
        break;
    case SidebarItem::Kind::All:
        tagToRemove = tagFor(m_currentSidebarItem); // none when All or Recently Imported is shown
        break;
    case SidebarItem::Kind::RecentlyImported:
        break;
    }

    // Starts as true so that a drop that needs no change, such as on a tag the paper already
    // holds, still switches the sidebar to the target.
    bool succeeded = true;
    if (tagToAdd) {
        QCoro::Task<bool> adding = addTagReporting(paper, *tagToAdd);
        succeeded = co_await adding;
    } else if (tagToRemove) {
        QCoro::Task<bool> removing = removeTagReporting(paper, *tagToRemove);
        succeeded = co_await removing;
    }
    // After a failed change the sidebar stays where it was, next to the error message.
    if (!self || !succeeded)
        co_return;
    setCurrentSidebarItem(target);
}

QCoro::Task<> LibraryViewModel::deletePaper(Paper paper)
{
    const QPointer<LibraryViewModel> self(this);
    const NativeLibraryService &library = m_services.library;
    const auto deleting = onDatabasePool([&library, id = paper.id] { library.deletePaper(id); });
    const auto deleted = co_await deleting;
    if (!self)
        co_return;
    if (!deleted.succeeded()) {
        setErrorMessage(deleted.error().description());
        co_return;
    }
    // The id is captured by value so that the edit does not depend on this coroutine's own
    // variables.
    editListedPapers([id = paper.id](QList<Paper> &papers) {
        papers.removeIf([&](const Paper &listed) { return listed.id == id; });
    });
    // Search results refer to the paper by id and are a list of their own, so they have to be
    // cleared of it separately.
    editInPlace(
        m_searchResults,
        [&](QList<SearchResult> &results) {
            results.removeIf([&](const SearchResult &result) { return result.paperId == paper.id; });
        },
        &LibraryViewModel::searchResultsChanged);
    // Tested after the wait: a different paper selected in the meantime stays selected.
    if (m_selectedPaper && m_selectedPaper->id == paper.id)
        setSelectedPaper(std::nullopt);
    startTagReload();
}

QCoro::Task<> LibraryViewModel::updatePaperMetadata(Paper paper, std::optional<QString> title,
                                                    std::optional<QString> authors, std::optional<qint64> year)
{
    const QPointer<LibraryViewModel> self(this);
    const NativeLibraryService &library = m_services.library;
    const auto updating = onDatabasePool(
        [&library, id = paper.id, title, authors, year] { return library.updatePaper(id, title, authors, year); });
    const auto updated = co_await updating;
    if (!self)
        co_return;
    if (!updated.succeeded()) {
        setErrorMessage(updated.error().description());
        co_return;
    }
    // The paper as the database now holds it, not the caller's copy, is what goes into the list
    // and the selection.
    const Paper stored = updated.value();
    // A load under way may have read the paper after a later change of its
    // other fields: only what this edit changed is given to its answer.
    const auto replaceListed = [stored](Paper &listed) { listed = stored; };
    // If a tag was added after this update and the load has already read it, copying the whole
    // stored paper over the load's answer would lose that tag. Title, authors and year are
    // therefore copied one by one.
    const auto replayEdit = [stored](Paper &listed) {
        listed.title = stored.title;
        listed.authors = stored.authors;
        listed.year = stored.year;
    };
    // A paper that is not in the current list needs no sorting or scrolling, but its selected copy
    // is still updated below.
    if (editFirstListed(stored.id, replaceListed, replayEdit)) {
        sortPapers(); // a new title may move it
        QCoro::Task<> pause = sleepFor(SCROLL_AFTER_EDIT);
        co_await pause;
        // The pause is another suspension, so the earlier test of self no longer holds and has to
        // be repeated before members are used.
        if (!self)
            co_return;
        setScrollToId(stored.id);
    }
    if (m_selectedPaper && m_selectedPaper->id == stored.id)
        setSelectedPaper(stored);
}

QCoro::Task<> LibraryViewModel::deleteBookmark(QString bookmarkId)
{
    const QPointer<LibraryViewModel> self(this);
    const NativeLibraryService &library = m_services.library;
    const auto deleting = onDatabasePool([&library, bookmarkId] { library.deleteBookmark(bookmarkId); });
    const auto deleted = co_await deleting;
    if (!self)
        co_return;
    if (!deleted.succeeded()) {
        setErrorMessage(deleted.error().description());
        co_return;
    }
    // Reached after the store has confirmed the deletion, so a failed one leaves the bookmark in
    // the list.
    editInPlace(
        m_bookmarks,
        [&](QList<Bookmark> &bookmarks) {
            bookmarks.removeIf([&](const Bookmark &bookmark) { return bookmark.id == bookmarkId; });
        },
        &LibraryViewModel::bookmarksChanged);
}

} // namespace quarrylume
