/*
 * Drives a background re-tag of the library through the view model and checks what is written,
 * counted, pruned and reported. A test stores papers, builds a view model with a chosen tagging
 * function, starts the run and waits for it and the refresh after it. The tagging function runs on
 * the worker, so a callback placed inside it can edit the library between the read of a paper and
 * the write of its tags. Outcomes are read back from the database, the statement log and the
 * mirror as well as from the view model.
 */
#include "LibraryFixture.h"

#include "support/PdfFixture.h"

#include <QDir>

#include <gtest/gtest.h>

#include <mutex>

namespace quarrylume::testing {
namespace {

// Start of the statement that removes unused tag definitions, looked up in the statement log to
// tell whether pruning ran.
const QString PRUNE = QStringLiteral("DELETE FROM tag_definitions WHERE name NOT IN");

class LibraryRetagTest : public LibraryFixture {
protected:
    // A view model whose re-tag gives each paper its tags plus "Physics",
    // after `meanwhile` ran for it (on the worker, like a concurrent edit).
    std::unique_ptr<LibraryViewModel> retaggingViewModel(std::function<void(const Paper &)> meanwhile = {})
    {
        LibraryServices with = services();
        with.retagTags = [meanwhile = std::move(meanwhile)](const Paper &paper) {
            if (meanwhile)
                meanwhile(paper);
            QStringList tags = paper.tags;
            // Without this guard a paper that already has the tag would get it twice, and its set
            // would no longer equal the stored one. With it, Physics and Mine come back unchanged
            // and nothing needs writing.
            if (!tags.contains("Physics"))
                tags.append("Physics");
            return tags;
        };
        return makeViewModel(std::move(with));
    }

    // The running flag must be up as soon as startRetag returns, or the wait would end before the
    // run had begun. Waiting spins the event loop, which lets the worker's answers arrive. A
    // failed ASSERT leaves this helper but not the calling test.
    void retagAndWait(LibraryViewModel &vm)
    {
        vm.startRetag();
        EXPECT_TRUE(vm.isRetagging());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isRetagging(); }, 20000));
        settle();
    }

    void storeNumbered(int count)
    {
        for (int i = 1; i <= count; ++i) {
            // Pads the number to two digits, so 5 gives p05 and 10 gives p10. Sorting by id or by
            // title then gives numeric order for up to 99 papers, which the tests rely on when
            // they say which paper comes fifth.
            const QString id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
            store({.id = id, .title = QStringLiteral("Paper %1").arg(id), .filepath = "/gone/" + id + ".pdf",
                   .tags = {"Old"}});
        }
    }

    QStringList definitions()
    {
        QStringList names;
        for (const SqlRow &row : db.query(QStringLiteral("SELECT name FROM tag_definitions ORDER BY name")))
            names.append(rowText(row, QStringLiteral("name")).value_or(QString()));
        return names;
    }
};

TEST_F(LibraryRetagTest, AnEmptyLibraryStillPrunesAndReportsNoPapers)
{
    db.execute("INSERT INTO tag_definitions (name) VALUES ('Lonely')");
    const auto vm = retaggingViewModel();
    retagAndWait(*vm);
    EXPECT_EQ(vm->retagResult(), QString("Retagged 0 of 0 papers."));
    EXPECT_EQ(vm->retagTotal(), 0);
    EXPECT_EQ(log.count(PRUNE), 1);
    EXPECT_TRUE(definitions().isEmpty());
}

TEST_F(LibraryRetagTest, ChangedSetsAreWrittenAndEqualSetsOnlyCounted)
{
    store({.id = "same", .title = "A same", .filepath = "/gone/same.pdf", .tags = {"Physics", "Mine"}});
    store({.id = "new", .title = "B new", .filepath = "/gone/new.pdf", .tags = {"Mine"}});
    db.execute("INSERT INTO tag_definitions (name) VALUES ('Lonely'), ('Mine')");
    // Storing the papers writes to the database too, so the log is emptied before transactions are
    // counted.
    log.clear();
    const auto vm = retaggingViewModel();
    retagAndWait(*vm);
    EXPECT_EQ(vm->retagResult(), QString("Retagged 1 of 2 papers."));
    EXPECT_EQ(vm->retagCount(), 2);
    EXPECT_DOUBLE_EQ(vm->retagProgress(), 1.0);
    EXPECT_EQ(log.count("BEGIN TRANSACTION"), 1); // only the changed paper is written
    EXPECT_EQ(storedTags("new"), QStringList({"Mine", "Physics"}));
    EXPECT_EQ(definitions(), QStringList({"Mine"})); // used definitions stay
    // Mirrored after its write; the refresh that follows mirrors the library.
    EXPECT_EQ(mirroredBatches().first(), QStringList({"new"}));
}

TEST_F(LibraryRetagTest, AFailedWriteOfTheFifthPaperStopsWithFourCounted)
{
    storeNumbered(10);
    db.execute("INSERT INTO tag_definitions (name) VALUES ('Lonely')");
    // Set up after the papers are stored, because storing p05 inserts a tag row that this rule
    // would refuse as well.
    refuse("INSERT", "tags", "NEW.paper_id = 'p05'");
    const auto vm = retaggingViewModel();
    retagAndWait(*vm);
    ASSERT_TRUE(vm->retagResult());
    EXPECT_TRUE(vm->retagResult()->startsWith("Retag failed: "));
    EXPECT_TRUE(vm->retagResult()->contains("refused"));
    // The total was known before the first write, while the count stops at the last finished
    // paper: p01 to p04 make 4 of 10.
    EXPECT_EQ(vm->retagCount(), 4);
    EXPECT_EQ(vm->retagTotal(), 10);
    EXPECT_EQ(storedTags("p04"), QStringList({"Old", "Physics"}));
    EXPECT_EQ(storedTags("p05"), QStringList({"Old"})); // rolled back
    EXPECT_EQ(storedTags("p06"), QStringList({"Old"}));
    EXPECT_EQ(storedTags("p10"), QStringList({"Old"}));
    EXPECT_EQ(definitions(), QStringList({"Lonely"})); // not pruned
    EXPECT_FALSE(vm->isRetagging());
}

TEST_F(LibraryRetagTest, AFailedFetchLeavesTheTotalAsItWas)
{
    breakPapersTable();
    const auto vm = retaggingViewModel();
    // A marker that is neither the initial 0 nor the number of stored papers, so any write to the
    // total by the failed run would show.
    vm->setRetagTotal(7);
    retagAndWait(*vm);
    repairPapersTable();
    ASSERT_TRUE(vm->retagResult());
    EXPECT_TRUE(vm->retagResult()->startsWith("Retag failed: "));
    EXPECT_EQ(vm->retagTotal(), 7);
}

TEST_F(LibraryRetagTest, APaperRemovedMeanwhileIsSkippedAndTheRestGoesOn)
{
    storeNumbered(5);
    // Both deletions happen after the run has fixed its total of 5. The removed papers still
    // advance the count to 5, but they are not reported as retagged, which leaves p01, p02 and p05
    // for the 3.
    const auto vm = retaggingViewModel([this](const Paper &paper) {
        if (paper.id == "p02")
            library.deletePaper("p04"); // before its turn
        if (paper.id == "p03")
            library.deletePaper("p03"); // while its tags are computed
    });
    retagAndWait(*vm);
    EXPECT_EQ(vm->retagResult(), QString("Retagged 3 of 5 papers."));
    EXPECT_EQ(vm->retagCount(), 5);
    EXPECT_EQ(storedTags("p05"), QStringList({"Old", "Physics"}));
    EXPECT_TRUE(storedTags("p03").isEmpty());
    EXPECT_FALSE(library.fetchPaper("p03"));
}

TEST_F(LibraryRetagTest, TagsChangedByTheUserMeanwhileAreKept)
{
    storeNumbered(3);
    // The flags make each edit happen at most once, however often the callback sees that paper.
    // The callback holds them by reference, so they are declared before the view model and outlive
    // it.
    std::once_flag addOnce, removeOnce;
    const auto vm = retaggingViewModel([&](const Paper &paper) {
        if (paper.id == "p01")
            std::call_once(addOnce, [&] { library.addTag("p02", "Mine"); });
        if (paper.id == "p03")
            std::call_once(removeOnce, [&] { library.removeTag("p03", "Old"); }); // after p03 was read
    });
    retagAndWait(*vm);
    EXPECT_EQ(vm->retagResult(), QString("Retagged 3 of 3 papers."));
    // Mine was added during p01's turn, before p02 had its own. Writing a set computed from an
    // earlier copy would lose Mine here and bring Old back on p03.
    EXPECT_EQ(storedTags("p02"), QStringList({"Mine", "Old", "Physics"}));
    EXPECT_EQ(storedTags("p03"), QStringList({"Physics"}));
}

TEST_F(LibraryRetagTest, ASecondStartWhileRetaggingChangesNothing)
{
    storeNumbered(2);
    log.clear();
    const auto vm = retaggingViewModel();
    vm->startRetag();
    vm->setRetagCount(1); // a second start would reset it
    vm->startRetag();
    EXPECT_EQ(vm->retagCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isRetagging(); }, 20000));
    settle();
    // A second run would add a fetch of its own and push this above 2.
    EXPECT_EQ(log.count("SELECT * FROM papers ORDER BY"), 2); // one fetch, then the refresh
}

TEST_F(LibraryRetagTest, RealRetaggingReadsThePdfAndKeepsTheTagsOfAMissingFile)
{
    const QString path = folder.scratch() + QStringLiteral("/graphs.pdf");
    PdfFixture pdf;
    pdf.pages = {FixturePage{QStringLiteral("Graph theory and enumerative combinatorics.\n"
                                            "Every poset has a generating function.")}};
    pdf.writeTo(path);
    store({.id = "graphs", .title = "Graph theory", .filepath = path, .tags = {"Untagged", "Mine"}});
    store({.id = "missing", .title = "Missing", .filepath = "/gone/missing.pdf", .tags = {"Untagged"}});
    const auto vm = makeViewModel(); // the real re-tagging function
    retagAndWait(*vm);
    EXPECT_EQ(vm->retagResult(), QString("Retagged 1 of 2 papers."));
    // The text of the page yields Combinatorics, which takes the place of Untagged, while the
    // user's own Mine survives. The paper whose file is missing keeps its set and so does not
    // count as retagged.
    EXPECT_EQ(storedTags("graphs"), QStringList({"Combinatorics", "Mine"}));
    EXPECT_EQ(storedTags("missing"), QStringList({"Untagged"}));
}

} // namespace
} // namespace quarrylume::testing
