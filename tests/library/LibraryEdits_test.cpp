/*
 * Drives the view model's tag, paper, metadata and bookmark edits against a real database, then
 * compares what the view model shows with what the tables hold. Tests store rows, load a view
 * model, clear the statement log and run one edit to its end, so the log and the signal spies show
 * what that edit alone caused. Failures are provoked by refusing chosen statements, which shows
 * what gets rolled back and which errors reach the user. The last fixture adds thousands of papers
 * and holds a load at its first read, so that edits overlap with it in a repeatable way.
 */
#include "LibraryFixture.h"

#include "library/SidebarItem.h"
#include "model/Bookmark.h"
#include "support/HeldStatement.h"
#include "support/TestScale.h"

#include <QElapsedTimer>
#include <QSignalSpy>


#include <gtest/gtest.h>

namespace quarrylume::testing {
namespace {

// A fragment rather than a whole statement; a count of zero in the log shows that an edit did not
// read the papers again.
const QString PAPER_READS = QStringLiteral("FROM papers");

class LibraryEditsTest : public LibraryFixture {
protected:
    // Alpha carries a visible tag together with "Untagged", beta only "Untagged" and gamma only a
    // visible tag, so tests can tell apart how an edit treats each mix. Clearing the log last
    // keeps these inserts out of later counts.
    LibraryEditsTest()
    {
        store({.id = "alpha", .title = "Alpha", .filepath = "/p/alpha.pdf", .tags = {"Physics", "Untagged"}});
        store({.id = "beta", .title = "Beta", .filepath = "/p/beta.pdf", .tags = {"Untagged"}});
        store({.id = "gamma", .title = "Gamma", .filepath = "/p/gamma.pdf", .tags = {"Biology"}});
        log.clear();
    }

    // The sidebar item is set before the refresh so that the first list is already the one for
    // that item. The log is cleared only after settling; otherwise late statements of the load
    // would be counted as the edit's own.
    std::unique_ptr<LibraryViewModel> loadedViewModel(const SidebarItem &item = SidebarItem::all())
    {
        auto vm = makeViewModel();
        vm->setCurrentSidebarItem(item);
        finish(vm->refresh());
        settle();
        log.clear();
        return vm;
    }

    // Returns a copy, so it does not follow later edits; call it again to see the current state. A
    // missing id fails the test without ending it and gives an empty paper.
    Paper listed(const LibraryViewModel &vm, const QString &id)
    {
        for (const Paper &paper : vm.papers()) {
            if (paper.id == id)
                return paper;
        }
        ADD_FAILURE() << "not listed: " << id.toStdString();
        return {};
    }

    // Reads the table of defined tags, not the tags papers carry. The two differ: alpha carries
    // "Physics" from the start without a row here.
    QStringList definitions()
    {
        QStringList names;
        for (const SqlRow &row : db.query(QStringLiteral("SELECT name FROM tag_definitions ORDER BY name")))
            names.append(rowText(row, QStringLiteral("name")).value_or(QString()));
        return names;
    }

    static QStringList sorted(QStringList tags)
    {
        tags.sort();
        return tags;
    }
};

TEST_F(LibraryEditsTest, CreatingATagStoresItTrimmedAndReloadsOnlyTheTags)
{
    const auto vm = loadedViewModel();
    // The no-break space counts as white space too, so nothing is left of the name and not one
    // statement may run.
    finish(vm->createTag(" \t\u00A0"));
    settle();
    EXPECT_TRUE(log.statements().isEmpty());

    finish(vm->createTag("\t Reading list  "));
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->allTags().contains("Reading list"); }, 5000));
    settle();
    EXPECT_EQ(definitions(), QStringList({"Reading list"}));
    EXPECT_EQ(log.count(PAPER_READS), 0);
}

TEST_F(LibraryEditsTest, RenamingTheSelectedTagKeepsItSelectedUnderTheStoredName)
{
    const auto vm = loadedViewModel(SidebarItem::tag("Physics"));
    // The selection has to take the trimmed name that was stored; with the typed one it would
    // point at a tag no paper carries.
    finish(vm->renameTag("Physics", "  Quantum\t"));
    EXPECT_EQ(vm->currentSidebarItem(), SidebarItem::tag("Quantum"));
    EXPECT_EQ(storedTags("alpha"), QStringList({"Quantum", "Untagged"}));
    // Polled, because the tag list may arrive after the rename's own task has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->allTags().contains("Quantum"); }, 5000));
    EXPECT_EQ(log.count(PAPER_READS), 0); // the window reloads the list when it follows the item

    // A blank new name must leave both the selection and the stored tags as they were.
    finish(vm->renameTag("Quantum", " \t"));
    EXPECT_EQ(vm->currentSidebarItem(), SidebarItem::tag("Quantum"));
    EXPECT_EQ(storedTags("alpha"), QStringList({"Quantum", "Untagged"}));
}

TEST_F(LibraryEditsTest, RenamingOrDeletingAnotherTagReloadsTheCurrentList)
{
    const auto vm = loadedViewModel(SidebarItem::tag("Physics"));
    QSignalSpy papers(vm.get(), &LibraryViewModel::papersChanged);
    finish(vm->renameTag("Biology", "Life"));
    EXPECT_EQ(vm->currentSidebarItem(), SidebarItem::tag("Physics"));
    EXPECT_GE(papers.count(), 1);
    EXPECT_EQ(storedTags("gamma"), QStringList({"Life"}));

    // Reset, so that the signals of the rename cannot satisfy the check on the deletion.
    papers.clear();
    finish(vm->deleteTag("Life"));
    EXPECT_EQ(vm->currentSidebarItem(), SidebarItem::tag("Physics"));
    EXPECT_GE(papers.count(), 1);
    EXPECT_TRUE(storedTags("gamma").isEmpty());
}

TEST_F(LibraryEditsTest, DeletingTheSelectedTagRunsOneTransactionAndShowsAllPapers)
{
    // The fixture stores no definitions, so this row gives the first DELETE something to remove.
    // It is inserted before the view model is loaded, which clears the log, so the deletion's
    // BEGIN is the first statement recorded.
    db.execute("INSERT INTO tag_definitions (name) VALUES ('Physics')");
    const auto vm = loadedViewModel(SidebarItem::tag("Physics"));
    finish(vm->deleteTag("Physics"));
    EXPECT_EQ(vm->currentSidebarItem(), SidebarItem::all());
    EXPECT_EQ(log.statements().mid(0, 4), // then the tag reload
              QStringList({"BEGIN TRANSACTION", "DELETE FROM tag_definitions WHERE name = ?",
                           "DELETE FROM tags WHERE tag = ?", "COMMIT"}));
    EXPECT_EQ(storedTags("alpha"), QStringList({"Untagged"}));
    EXPECT_TRUE(definitions().isEmpty());
}

TEST_F(LibraryEditsTest, AFailureInsideTheTagDeletionKeepsTheTagAndShowsTheError)
{
    db.execute("INSERT INTO tag_definitions (name) VALUES ('Physics')");
    // Only the second DELETE of the transaction is refused. The definition is already gone by
    // then, so it can only be back afterwards if the transaction was rolled back.
    refuse("DELETE", "tags", "OLD.tag = 'Physics'");
    const auto vm = loadedViewModel(SidebarItem::tag("Physics"));
    finish(vm->deleteTag("Physics"));
    ASSERT_TRUE(vm->errorMessage());
    EXPECT_TRUE(vm->errorMessage()->contains("refused"));
    EXPECT_EQ(vm->currentSidebarItem(), SidebarItem::tag("Physics"));
    EXPECT_EQ(log.statements().last(), "ROLLBACK");
    EXPECT_EQ(definitions(), QStringList({"Physics"})); // the definition's removal was rolled back
    EXPECT_EQ(storedTags("alpha"), QStringList({"Physics", "Untagged"}));
}

TEST_F(LibraryEditsTest, ApplyingATagToVisiblePapersTakesUntaggedOffUnlessThatIsTheTag)
{
    const auto vm = loadedViewModel();
    // Of the three titles only "Gamma" matches, so one paper is visible while all three stay
    // loaded.
    vm->setQueryText("title:gam");
    ASSERT_EQ(vm->visiblePaperIds(), QStringList({"gamma"}));
    finish(vm->applyTagToVisible("Untagged"));
    EXPECT_EQ(storedTags("gamma"), QStringList({"Biology", "Untagged"}));
    EXPECT_EQ(storedTags("alpha"), QStringList({"Physics", "Untagged"})); // not visible

    // An empty query makes all three papers visible again. The mirror and the log are cleared so
    // that the counts below cover this one call.
    vm->setQueryText(QString());
    mirror.clear();
    log.clear();
    finish(vm->applyTagToVisible("Reviewed"));
    EXPECT_EQ(storedTags("alpha"), QStringList({"Physics", "Reviewed"}));
    EXPECT_EQ(storedTags("beta"), QStringList({"Reviewed"}));
    EXPECT_EQ(storedTags("gamma"), QStringList({"Biology", "Reviewed"}));
    // Each paper mirrored after each of its two statements, then one refresh of
    // All Papers, which mirrors the library in one batch.
    EXPECT_EQ(mirroredBatches().size(), 3 * 2 + 1);
    // The list is read once for the whole operation, not once for each paper.
    EXPECT_EQ(log.count("SELECT * FROM papers ORDER BY"), 1);
    EXPECT_EQ(listed(*vm, "beta").tags, QStringList({"Reviewed"}));
}

TEST_F(LibraryEditsTest, BulkOperationsWithoutVisiblePapersDoNothing)
{
    // The library holds three papers, but without a refresh the list is empty, and the list is
    // what decides the visible papers.
    const auto vm = makeViewModel(); // nothing loaded
    QSignalSpy loading(vm.get(), &LibraryViewModel::isLoadingChanged);
    finish(vm->applyTagToVisible("Reviewed"));
    finish(vm->removeTagFromVisible("Physics"));
    settle();
    EXPECT_TRUE(log.statements().isEmpty());
    EXPECT_EQ(loading.count(), 0);
}

TEST_F(LibraryEditsTest, RemovingATagFromVisiblePapersUsesItUnchangedAndGoesOnAfterAFailure)
{
    store({.id = "delta", .title = "Delta", .filepath = "/p/delta.pdf", .tags = {"Physics"}});
    const auto vm = loadedViewModel();
    // Unlike creating or renaming, removal does not trim: " Physics" with its space matches no
    // stored tag, so nothing changes.
    finish(vm->removeTagFromVisible(" Physics"));
    EXPECT_EQ(storedTags("alpha"), QStringList({"Physics", "Untagged"}));

    // Only alpha's row is refused. Delta losing its tag in the same call shows that one failure
    // does not stop the run.
    refuse("DELETE", "tags", "OLD.paper_id = 'alpha'");
    finish(vm->removeTagFromVisible("Physics"));
    EXPECT_EQ(storedTags("alpha"), QStringList({"Physics", "Untagged"}));
    EXPECT_TRUE(storedTags("delta").isEmpty());
    EXPECT_FALSE(vm->errorMessage()); // only printed
    EXPECT_EQ(listed(*vm, "delta").tags, QStringList());
}

TEST_F(LibraryEditsTest, AddingATagEditsTheListedPaperAndTheSelectionFoundAgainById)
{
    const auto vm = loadedViewModel();
    const Paper beta = listed(*vm, "beta");
    vm->setSelectedPaper(beta);
    // The task is kept instead of finished here, so the list can be replaced between the start of
    // the edit and its end.
    QCoro::Task<> adding = vm->addTag(beta, LibraryViewModel::CURRENTLY_READING_TAG);
    // A reload replaces the list while the store works.
    QList<Paper> reordered = vm->papers();
    std::reverse(reordered.begin(), reordered.end());
    vm->setPapers(reordered);
    finish(std::move(adding));

    // "_currently_reading" is no visible tag, but any tag but "Untagged" takes it off.
    EXPECT_EQ(storedTags("beta"), QStringList({"_currently_reading"}));
    EXPECT_EQ(listed(*vm, "beta").tags, QStringList({"_currently_reading"}));
    // The selection holds its own paper, so the edit has to reach it as well as the list entry.
    EXPECT_EQ(vm->selectedPaper()->tags, QStringList({"_currently_reading"}));
    EXPECT_EQ(listed(*vm, "gamma").tags, QStringList({"Biology"}));

    QSignalSpy papers(vm.get(), &LibraryViewModel::papersChanged);
    // Gamma already has this tag: it must not appear twice.
    finish(vm->addTag(listed(*vm, "gamma"), "Biology"));
    EXPECT_EQ(listed(*vm, "gamma").tags, QStringList({"Biology"}));
    EXPECT_EQ(papers.count(), 1); // changed in place, so it notifies all the same
}

TEST_F(LibraryEditsTest, FailedTagEditsShowTheErrorAndChangeNothingLocally)
{
    const auto vm = loadedViewModel();
    // The condition "1" is always true, so every insert into and delete from the tags table fails.
    refuse("INSERT", "tags", "1");
    refuse("DELETE", "tags", "1");
    finish(vm->addTag(listed(*vm, "gamma"), "Chemistry"));
    ASSERT_TRUE(vm->errorMessage());
    EXPECT_EQ(listed(*vm, "gamma").tags, QStringList({"Biology"}));

    // Without this the check below could pass on the error left by the failed addition.
    vm->setErrorMessage(std::nullopt);
    finish(vm->removeTag(listed(*vm, "gamma"), "Biology"));
    ASSERT_TRUE(vm->errorMessage());
    EXPECT_EQ(listed(*vm, "gamma").tags, QStringList({"Biology"}));
}

TEST_F(LibraryEditsTest, RemovingTheLastVisibleTagDoesNotPutUntaggedBack)
{
    const auto vm = loadedViewModel();
    // "Biology" is gamma's only tag, so the result is an empty list and not "Untagged".
    finish(vm->removeTag(listed(*vm, "gamma"), "Biology"));
    EXPECT_TRUE(storedTags("gamma").isEmpty());
    EXPECT_TRUE(listed(*vm, "gamma").tags.isEmpty());
}

TEST_F(LibraryEditsTest, DroppingAPaperFollowsTheTable)
{
    // The item shown matters as well as the target: dropping on All Papers takes off the tag being
    // shown, so Physics onto All leaves just "Untagged", while All onto All changes nothing.
    struct Case {
        const char *name;
        SidebarItem shown;
        SidebarItem target;
        QStringList tagsAfter; // of "alpha", which carries Physics and Untagged
    };
    const Case cases[] = {
        {"new tag", SidebarItem::all(), SidebarItem::tag("Optics"), {"Optics", "Physics"}},
        {"tag it carries", SidebarItem::all(), SidebarItem::tag("Physics"), {"Physics", "Untagged"}},
        {"currently reading", SidebarItem::all(), SidebarItem::currentlyReading(),
         {"Physics", "_currently_reading"}},
        {"out of a tag", SidebarItem::tag("Physics"), SidebarItem::all(), {"Untagged"}},
        {"all onto all", SidebarItem::all(), SidebarItem::all(), {"Physics", "Untagged"}},
        {"recently imported", SidebarItem::tag("Physics"), SidebarItem::recentlyImported(), {"Physics", "Untagged"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each drop changes alpha's tags, so they are put back in the table before the next view
        // model loads them.
        db.execute("DELETE FROM tags WHERE paper_id = 'alpha'");
        db.execute("INSERT INTO tags (paper_id, tag) VALUES ('alpha', 'Physics'), ('alpha', 'Untagged')");
        const auto vm = loadedViewModel(c.shown);
        finish(vm->dropPaper(listed(*vm, "alpha"), c.target));
        EXPECT_EQ(vm->currentSidebarItem(), c.target);
        EXPECT_EQ(storedTags("alpha"), c.tagsAfter);
        EXPECT_FALSE(vm->errorMessage());
    }

    // Out of Currently Reading onto All Papers.
    db.execute("INSERT INTO tags (paper_id, tag) VALUES ('beta', '_currently_reading')");
    const auto vm = loadedViewModel(SidebarItem::currentlyReading());
    finish(vm->dropPaper(listed(*vm, "beta"), SidebarItem::all()));
    EXPECT_EQ(storedTags("beta"), QStringList({"Untagged"}));
}

TEST_F(LibraryEditsTest, AFailedDropKeepsTheListSoItsErrorStaysVisible)
{
    const auto vm = loadedViewModel();
    refuse("INSERT", "tags", "1");
    finish(vm->dropPaper(listed(*vm, "gamma"), SidebarItem::tag("Optics")));
    // Lets any reload that follows the drop run first, since such a reload is what could wipe the
    // error.
    settle();
    ASSERT_TRUE(vm->errorMessage());
    EXPECT_TRUE(vm->errorMessage()->contains("refused"));
    EXPECT_EQ(vm->currentSidebarItem(), SidebarItem::all());
}

TEST_F(LibraryEditsTest, RemovingAPaperTakesItOffTheListAndTheSelectionWithoutAReload)
{
    const auto vm = loadedViewModel();
    vm->setSelectedPaper(listed(*vm, "beta"));
    finish(vm->deletePaper(listed(*vm, "beta")));
    EXPECT_EQ(idsOf(vm->papers()), QStringList({"alpha", "gamma"}));
    EXPECT_FALSE(vm->selectedPaper());
    EXPECT_FALSE(library.fetchPaper("beta"));
    settle();
    EXPECT_EQ(log.count("SELECT * FROM papers ORDER BY"), 0);

    // With the table broken the deletion fails, and alpha must stay listed beside the error.
    breakPapersTable();
    finish(vm->deletePaper(listed(*vm, "alpha")));
    repairPapersTable();
    EXPECT_TRUE(vm->errorMessage());
    EXPECT_EQ(idsOf(vm->papers()), QStringList({"alpha", "gamma"}));
}

TEST_F(LibraryEditsTest, EditingMetadataReSortsAndScrollsToThePaperAfterAPause)
{
    const auto vm = loadedViewModel();
    vm->setSelectedPaper(listed(*vm, "alpha"));
    QElapsedTimer sinceSorted;
    QStringList orderWhenScrolled;
    // Each change of the list restarts the timer, so the time taken below runs from the last
    // change before the scroll. The order is captured in the handler because the scroll must come
    // after the sorting, not merely end up beside it.
    QObject::connect(vm.get(), &LibraryViewModel::papersChanged, [&] { sinceSorted.start(); });
    qint64 scrolledAfter = -1;
    QObject::connect(vm.get(), &LibraryViewModel::scrollToIdChanged, [&] {
        scrolledAfter = sinceSorted.elapsed();
        orderWhenScrolled = idsOf(vm->papers());
    });
    // "Zeta" sorts behind "Beta" and "Gamma", which moves alpha from first place to last.
    finish(vm->updatePaperMetadata(listed(*vm, "alpha"), QString("Zeta"), std::nullopt, 2001));
    EXPECT_EQ(vm->scrollToId(), QString("alpha"));
    EXPECT_EQ(orderWhenScrolled, QStringList({"beta", "gamma", "alpha"}));
    EXPECT_GE(scrolledAfter, LibraryViewModel::SCROLL_AFTER_EDIT.count());
    EXPECT_EQ(vm->selectedPaper()->title, "Zeta");
    EXPECT_EQ(vm->selectedPaper()->year, 2001);
    EXPECT_EQ(listed(*vm, "alpha").authors, QString());

    // A paper outside the current list only updates the selection.
    vm->setScrollToId(std::nullopt);
    // Leaves only beta in the list, while gamma is fetched straight from the library: selected but
    // not listed.
    vm->setPapers({listed(*vm, "beta")});
    vm->setSelectedPaper(library.fetchPaper("gamma"));
    QSignalSpy papers(vm.get(), &LibraryViewModel::papersChanged);
    finish(vm->updatePaperMetadata(*vm->selectedPaper(), std::nullopt, QString("Curie"), std::nullopt));
    EXPECT_EQ(vm->selectedPaper()->authors, "Curie");
    EXPECT_EQ(papers.count(), 0);
    EXPECT_FALSE(vm->scrollToId());
}

TEST_F(LibraryEditsTest, DeletingABookmarkShortensTheList)
{
    db.execute("INSERT INTO bookmarks (id, paper_id, text, page, label, created_at) VALUES "
               "('b1', 'alpha', 'one', 1, NULL, '2024-01-01T00:00:00Z'), "
               "('b2', 'alpha', 'two', 2, NULL, '2024-01-01T00:00:00Z')");
    const auto vm = loadedViewModel();
    // The list is filled by hand, so the deletion has to shorten both it and the table.
    vm->setBookmarks(library.fetchBookmarks("alpha"));
    ASSERT_EQ(vm->bookmarks().size(), 2);
    finish(vm->deleteBookmark("b1"));
    ASSERT_EQ(vm->bookmarks().size(), 1);
    EXPECT_EQ(vm->bookmarks().first().id, "b2");
    EXPECT_EQ(library.fetchBookmarks("alpha").size(), 1);
}


// Edits that land while a load is under way. The load reads the library
// before the edits reach the database and hands back its list, a few
// thousand papers, after them: what it brings must not undo them.
class EditsDuringALoadTest : public LibraryEditsTest {
protected:
    // The test takes its papers from three ranges, starting at 0, 1000 and 2000. PAPERS must be at
    // least 2000 + ROUNDS, and ROUNDS at most 1000, or ids would be missing or used twice.
    static constexpr int PAPERS = 3000;
    static constexpr int ROUNDS = scaleForBuild(10, 3);

    EditsDuringALoadTest()
    {
        // One transaction for all the inserts keeps the seeding fast. The three papers of the base
        // fixture stay, which makes 3003 in all.
        db.inTransaction([&](const DatabaseTurn &) {
            for (int i = 0; i < PAPERS; ++i)
                store({.id = idOf(i),
                       .title = QStringLiteral("Paper %1").arg(i, 4, 10, QLatin1Char('0')),
                       .filepath = QStringLiteral("/p/%1.pdf").arg(i),
                       .tags = {QStringLiteral("Topic %1").arg(i % 3)}});
        });
        // Set after the seeding, and feeding both the log and the hold, so the log keeps working
        // while a chosen statement can be stopped.
        db.setStatementObserver([this](const QString &sql, const SqlParams &) {
            log.record(sql);
            held.observe(sql);
        });
    }
    // The order matters: a statement still held would keep its thread blocked while settling, and
    // the observer uses members that are destroyed after this body, so it is taken out once the
    // work has ended.
    ~EditsDuringALoadTest() override
    {
        held.release();
        settle();
        db.setStatementObserver({});
    }

    // Padded to four digits, so 7 gives "p0007" and text order equals number order.
    static QString idOf(int i) { return QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')); }

    // The last search-index call that names the paper takes it out.
    bool lastMirroredAsRemoved(const QString &id) const
    {
        // Later calls overwrite earlier ones: a delete followed by an index call gives false, and
        // so does a paper no call names.
        std::optional<RecordingSearchIndex::Call::Kind> last;
        for (const RecordingSearchIndex::Call &call : mirror.calls()) {
            if (call.identifiers.contains(id)
                || std::any_of(call.items.begin(), call.items.end(),
                               [&](const SearchIndexItem &item) { return item.uniqueIdentifier == id; }))
                last = call.kind;
        }
        return last == RecordingSearchIndex::Call::Kind::Delete;
    }

    // The load's first read, of every paper.
    HeldStatement held{QStringLiteral("SELECT * FROM papers ORDER BY")};
};

TEST_F(EditsDuringALoadTest, ALoadUnderWayNeverBringsBackARemovedPaperOrUndoesAnEdit)
{
    const auto vm = loadedViewModel();
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE(round);
        const Paper removed = listed(*vm, idOf(round));
        const Paper edited = listed(*vm, idOf(1000 + round));
        const Paper tagged = listed(*vm, idOf(2000 + round));
        const QString title = QStringLiteral("Edited %1").arg(round);
        mirror.clear();

        // Armed before the load starts, or its first read could pass before the hold is in place.
        held.arm();
        vm->loadPapers();
        ASSERT_TRUE(held.waitUntilReached());
        // These edits are started without waiting for them. Together with the held load they make
        // up the four busy database threads awaited below.
        vm->deletePaper(removed);
        vm->updatePaperMetadata(edited, title, std::nullopt, std::nullopt);
        vm->addTag(tagged, QStringLiteral("Added"));
        // Let the three edits wait for the database before the load reads.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !held.holding() || pools.database().activeThreadCount() >= 4; }, 5000));
        held.release();
        // Both conditions are needed: the load has ended and the metadata edit has got as far as
        // its scroll.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isLoading() && vm->scrollToId() == edited.id; }, 10000));
        settle();

        ASSERT_FALSE(library.fetchPaper(removed.id));
        EXPECT_FALSE(idsOf(vm->papers()).contains(removed.id));
        EXPECT_EQ(listed(*vm, edited.id).title, title);
        EXPECT_TRUE(listed(*vm, tagged.id).tags.contains(QStringLiteral("Added")));
        // Removals add up over the rounds: 3002 papers are left after round 0 and 3001 after round
        // 1. A paper brought back by any load would make the count too high.
        EXPECT_EQ(vm->papers().size(), PAPERS + 3 - round - 1);
        EXPECT_TRUE(lastMirroredAsRemoved(removed.id)); // nor mirrored again
        vm->setScrollToId(std::nullopt);
    }
}

} // namespace
} // namespace quarrylume::testing
