/*
 * Drives imports through a view model, from choosing files to the final result. The scheduling
 * tests replace the indexing function with a gate that holds each file on a pool thread until the
 * test releases it, which fixes how many run, what a cancel hits and which result comes first; a
 * clock set by the test does the same for time estimates. Other tests use files on disk for
 * discovery, review and the notice about stored files, and the last one indexes real PDFs. Waits
 * spin the event loop, so state is checked only after the awaited step has been seen.
 */
#include "LibraryFixture.h"

#include "library/ImportDiscovery.h"
#include "library/ImportPicker.h"
#include "support/PdfFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace quarrylume::testing {
namespace {

using namespace std::chrono_literals;

// An indexer whose files finish only when the test releases them; a stop
// request ends a waiting file with Cancelled, as the real one does.
class GatedIndexer {
public:
    // Runs on several pool threads at once. The wait gives up the mutex, so any number of files
    // can be held here together, and a file counts as started before it blocks. The result uses
    // the path as the paper's id.
    Paper index(const QString &path, std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        m_started.append(path);
        ++m_running;
        // Keeps the highest count reached, since the running count has dropped again by the time a
        // test looks.
        m_mostRunning = std::max(m_mostRunning, m_running);
        // Gives the value of the condition, so it is false only when a stop was requested and the
        // path is still unreleased. A file released beforehand passes without blocking, even if a
        // stop is requested too.
        const bool released = m_changed.wait(lock, stop, [&] { return m_released.contains(path); });
        --m_running;
        if (!released)
            throw Cancelled();
        // Looked up only after the release, so a test must call failOnRelease before release or
        // the file may succeed.
        if (m_failing.contains(path))
            throw Error(QStringLiteral("PDFIndexer"), 1, QStringLiteral("Failed to load PDF"));
        Paper paper;
        paper.id = path;
        paper.filepath = path;
        return paper;
    }

    void release(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        m_released.insert(path);
        // All held files share one condition variable but wait for different paths; waking just
        // one could pick the wrong file and leave the released one asleep.
        m_changed.notify_all();
    }
    void failOnRelease(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        m_failing.insert(path);
    }
    QStringList started() const
    {
        std::lock_guard lock(m_mutex);
        return m_started;
    }
    int mostRunning() const
    {
        std::lock_guard lock(m_mutex);
        return m_mostRunning;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    QStringList m_started;
    QSet<QString> m_released;
    QSet<QString> m_failing;
    int m_running = 0;
    int m_mostRunning = 0;
};

// Answers at once with a fixed choice, in place of a dialog. No value stands for a cancelled
// picker, which differs from an empty list.
class FixedPicker : public ImportPicker {
public:
    explicit FixedPicker(std::optional<QStringList> choice) : m_choice(std::move(choice)) {}
    QCoro::Task<std::optional<QStringList>> choose() override { co_return m_choice; }

private:
    std::optional<QStringList> m_choice;
};

QStringList numberedPaths(int count)
{
    QStringList paths;
    // Pads to two digits, so 1 gives "/import/f01.pdf" and sorting as text keeps the numeric order
    // up to 99.
    for (int i = 1; i <= count; ++i)
        paths.append(QStringLiteral("/import/f%1.pdf").arg(i, 2, 10, QLatin1Char('0')));
    return paths;
}

class LibraryImportTest : public LibraryFixture {
protected:
    // A view model indexing through the gated indexer, on a clock the test sets.
    std::unique_ptr<LibraryViewModel> gatedViewModel()
    {
        LibraryServices with = services();
        // The function reaches into a member that is destroyed before the base fixture's pools, so
        // a test must let its indexing calls end before it returns.
        with.indexFile = [this](const QString &path, std::stop_token stop) { return gated.index(path, stop); };
        // Time stands still until a test moves clockMs, which makes the estimates exact.
        with.now = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(clockMs.load())); };
        return makeViewModel(std::move(with));
    }

    void waitForStarted(qsizetype count)
    {
        // Waits for exactly this count, so one file too many fails as well. A failed ASSERT leaves
        // only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gated.started().size() == count; }, 5000))
            << gated.started().size() << " started";
    }

    void waitUntilIdle(const LibraryViewModel &vm)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isImporting(); }, 20000));
        // The end of an import sets off a refresh of the papers, which gets time to run before the
        // test looks on.
        settle();
    }

    QString scratchFile(const QString &relative)
    {
        const QString path = folder.scratch() + QLatin1Char('/') + relative;
        // Creates the parent folders only. The file itself appears when a test writes it, so the
        // path can also stand for a missing file.
        QDir().mkpath(QFileInfo(path).absolutePath());
        return path;
    }

    void writeEmptyFile(const QString &path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    static QStringList fileNames(const QList<QUrl> &urls)
    {
        QStringList names;
        for (const QUrl &url : urls)
            names.append(url.fileName());
        return names;
    }

    GatedIndexer gated;
    std::atomic<qint64> clockMs{0};
};

TEST(TimeEstimateTest, SecondsUnderAMinuteThenMinutesAndSecondsWithoutHours)
{
    // Fractions are cut off and anything below one second shows as 1. For example 61.5 becomes 61,
    // or 1m 1s; 120.9 becomes 120, where the zero seconds are left out; 3725 is 62 x 60 + 5.
    const std::pair<double, const char *> cases[] = {
        {0.0, "~1s remaining"},    {0.4, "~1s remaining"},      {59.9, "~59s remaining"},
        {60.0, "~1m remaining"},   {61.5, "~1m 1s remaining"},  {120.9, "~2m remaining"},
        {3725, "~62m 5s remaining"}, {-3, "~1s remaining"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(LibraryViewModel::formatTimeEstimate(seconds), QString(text)) << seconds;
}

TEST_F(LibraryImportTest, TenFilesKeepSixRunningAndTheSeventhStartsOnTheFirstResult)
{
    const auto vm = gatedViewModel();
    const QStringList paths = numberedPaths(10);
    vm->startImport(paths);
    EXPECT_TRUE(vm->isImporting());
    EXPECT_EQ(vm->importStatus(), "Starting import...");
    EXPECT_EQ(vm->importingTotal(), 10);
    waitForStarted(6);
    // Six started files alone would not prove a limit; the pause gives a seventh the chance to
    // show up wrongly.
    QTest::qWait(50);
    QStringList running = gated.started();
    running.sort(); // the pool starts them in any order
    EXPECT_EQ(running, paths.mid(0, 6));

    // Releasing the third file first shows that any result frees a place, not just that of the
    // oldest file.
    gated.release(paths[2]);
    waitForStarted(7);
    EXPECT_EQ(gated.started().last(), paths[6]);
    EXPECT_EQ(vm->importingCount(), 1);
    EXPECT_DOUBLE_EQ(vm->importProgress(), 0.1);
    EXPECT_EQ(vm->importStatus(), "Indexed: f03.pdf");

    // Has to come before the releases below. Releasing paths[2] a second time there changes
    // nothing, as released paths form a set.
    gated.failOnRelease(paths[9]);
    for (const QString &path : paths)
        gated.release(path);
    waitUntilIdle(*vm);
    EXPECT_EQ(gated.mostRunning(), 6);
    ASSERT_TRUE(vm->lastImportResult());
    EXPECT_EQ(vm->lastImportResult()->indexed.size(), 9);
    EXPECT_EQ(vm->lastImportResult()->indexed.first(), paths[2]); // in the order results arrived
    EXPECT_EQ(vm->lastImportResult()->errors, (QHash<QString, QString>{{paths[9], "Failed to load PDF"}}));
    // The failed file counts as done too: 9 indexed and 1 error make 10.
    EXPECT_EQ(vm->importingCount(), 10);
    EXPECT_DOUBLE_EQ(vm->importProgress(), 1.0);
    EXPECT_FALSE(vm->isCancellingImport());
    EXPECT_EQ(vm->importTimeEstimate(), QString());
}

TEST_F(LibraryImportTest, CancellingCountsEveryChildThatReportedIncludingThoseThatGaveNothing)
{
    const auto vm = gatedViewModel();
    const QStringList paths = numberedPaths(20);
    vm->startImport(paths);
    waitForStarted(6);
    gated.release(paths[0]);
    waitForStarted(7); // the import now waits for one of six running files

    ::testing::internal::CaptureStdout();
    vm->cancelImport();
    EXPECT_TRUE(vm->isCancellingImport());
    waitUntilIdle(*vm);
    const QString printed = QString::fromStdString(::testing::internal::GetCapturedStdout());

    // The first cancelled result still lets one more file in, which finds the
    // import cancelled before it begins and gives back nothing.
    EXPECT_EQ(gated.started().size(), 7);
    ASSERT_TRUE(vm->lastImportResult());
    EXPECT_EQ(vm->lastImportResult()->indexed, QStringList({paths[0]}));
    // Of the seven started files one was released, so the other six end as cancelled, each with an
    // error under its own path.
    EXPECT_EQ(vm->lastImportResult()->errors.size(), 6);
    for (const QString &message : vm->lastImportResult()->errors)
        EXPECT_EQ(message, Cancelled().description());
    // One indexed, six cancelled and the one that gave back nothing make 8 of the 20; the
    // remaining twelve were never submitted.
    EXPECT_EQ(vm->importingCount(), 8);
    EXPECT_DOUBLE_EQ(vm->importProgress(), 8.0 / 20.0);
    EXPECT_FALSE(vm->isImporting());
    EXPECT_FALSE(vm->isCancellingImport());
    // Failures are printed in the drain phase only: five of the six.
    EXPECT_EQ(printed.count(QStringLiteral("❌ PDFIndexer ERROR: [/import/f")), 5);
    EXPECT_TRUE(printed.contains(QStringLiteral(".pdf] ") + Cancelled().description()));
}

TEST_F(LibraryImportTest, ASecondStartWhileImportingDoesNothing)
{
    const auto vm = gatedViewModel();
    vm->startImport({"/import/first.pdf"});
    waitForStarted(1);
    vm->startImport({"/import/second.pdf", "/import/third.pdf"});
    QTest::qWait(50);
    // Neither the total nor the started files may change, and the cancel below must still find the
    // first import, so the ignored call may not replace its stop state.
    EXPECT_EQ(vm->importingTotal(), 1);
    EXPECT_EQ(gated.started(), QStringList({"/import/first.pdf"}));

    vm->cancelImport(); // still reaches the first import
    waitUntilIdle(*vm);
    EXPECT_EQ(vm->lastImportResult()->errors.keys(), QStringList({"/import/first.pdf"}));
    // An empty list must not leave the view model in an importing state with no result to end it.
    vm->startImport({});
    EXPECT_FALSE(vm->isImporting());
}

TEST_F(LibraryImportTest, AWindowClosedDuringAnImportStopsItsFiles)
{
    auto vm = gatedViewModel();
    vm->startImport(numberedPaths(8));
    waitForStarted(6);
    vm.reset(); // running files see their stop token; the rest never start
    // Must follow the reset: nothing releases these files, so without the stop request the wait
    // would never return.
    pools.imports().waitForDone();
    settle();
    EXPECT_EQ(gated.started().size(), 6);
}

class EstimateTest : public LibraryImportTest {
protected:
    // Lets the files finish one at a time, each at its given second, and gives
    // every estimate text shown meanwhile.
    QStringList estimatesShown(int fileCount, const QList<double> &finishSeconds)
    {
        const auto vm = gatedViewModel();
        QStringList shown;
        QObject::connect(vm.get(), &LibraryViewModel::importTimeEstimateChanged,
                         [&] { shown.append(vm->importTimeEstimate()); });
        const QStringList paths = numberedPaths(fileCount);
        vm->startImport(paths);
        for (qsizetype i = 0; i < paths.size(); ++i) {
            // Up to six files run at once, so before result i + 1 the files started number i + 6,
            // capped at the total. Waiting for them keeps the submitting phase in step with the
            // releases.
            waitForStarted(std::min<qsizetype>(paths.size(), i + 6));
            // Set before the release, so that the result is timed at its own second. The list
            // needs one entry for each file.
            clockMs = qint64(finishSeconds[i] * 1000);
            gated.release(paths[i]);
            // The next file must not finish before this result is counted, or two results would
            // share one clock value.
            EXPECT_TRUE(QTest::qWaitFor([&] { return vm->importingCount() == i + 1; }, 5000));
        }
        waitUntilIdle(*vm);
        return shown;
    }
};

TEST_F(EstimateTest, TwoFilesNeverShowAnEstimate)
{
    // Nothing shows after the first result, and after the second no file is left to estimate.
    EXPECT_EQ(estimatesShown(2, {5, 10}), QStringList());
}

TEST_F(EstimateTest, ThreeFilesShowOneOnlyAfterTheSecondResult)
{
    // At the second result the average, 20 / 2, and the interval, 20 - 10, are both 10 s, with one
    // file left. The end of the import then clears the text.
    EXPECT_EQ(estimatesShown(3, {10, 20, 30}), QStringList({"~10s remaining", ""}));
}

// The 20 s gap before the sixth result tells the two methods apart: a plain average would give 70
// / 6 x 4 = 46.7 there, shown as ~46s instead of ~44s.
TEST_F(EstimateTest, ManyFilesUseTheAverageWhileSubmittingThenTheSmoothedInterval)
{
    // Results 1 to 4 arrive while files 7 to 10 wait to be submitted: average
    // from the third on (30 / 3 * 7 = 70 s, then 40 / 4 * 6 = 60 s). Then the
    // smoothed interval s: 10 (first of the drain), 0.9 s + 0.1 x 20 = 11, 10.4,
    // 10.36, 10.324; times the results to come: 50, 44, 31.2, 20.72, 10.324.
    EXPECT_EQ(estimatesShown(10, {10, 20, 30, 40, 50, 70, 75, 85, 95, 100}),
              QStringList({"~1m 10s remaining", "~1m remaining", "~50s remaining", "~44s remaining",
                           "~31s remaining", "~20s remaining", "~10s remaining", ""}));
}

TEST_F(LibraryImportTest, DiscoveryFindsPdfsInAnyCaseRecursivelyAndEachFileOnce)
{
    const QString root = scratchFile("chosen");
    for (const char *name : {"chosen/A.pdf", "chosen/sub/deeper/UPPER.PDF", "chosen/.hidden/inside.pdf",
                             "chosen/.dotted.pdf", "chosen/paper.pdf.txt", "chosen/notes.txt", "single.Pdf"})
        writeEmptyFile(scratchFile(name));
    const QString inside = scratchFile("chosen/A.pdf");

    // The file inside the chosen folder is chosen too, after it.
    const ImportDiscovery found =
        discoverImportFiles({root, inside, scratchFile("single.Pdf"), scratchFile("missing.txt")});
    // Set because a folder is among the choices; the second call below, with files alone, leaves
    // it unset.
    EXPECT_TRUE(found.forceReview);
    QStringList names = fileNames(found.pdfs);
    EXPECT_EQ(names.size(), 5);
    // Sorted because the order in which a folder is walked is not fixed. Hidden files and folders
    // are included, while "paper.pdf.txt" is not, as only the final extension counts.
    names.sort();
    EXPECT_EQ(names, QStringList({".dotted.pdf", "A.pdf", "UPPER.PDF", "inside.pdf", "single.Pdf"}));
    EXPECT_EQ(found.pdfs.last().fileName(), "single.Pdf"); // chosen files keep their place

    const ImportDiscovery file = discoverImportFiles({scratchFile("single.Pdf"), scratchFile("gone.pdf")});
    EXPECT_FALSE(file.forceReview);
    // "gone.pdf" does not exist but is kept: a file chosen directly is judged by its name, which
    // is also why "missing.txt" was dropped above.
    EXPECT_EQ(fileNames(file.pdfs), QStringList({"single.Pdf", "gone.pdf"}));
}

TEST_F(LibraryImportTest, AChosenFolderGoesToReviewSortedByFileNameWithoutStoredFiles)
{
    for (const char *name : {"folder/b.pdf", "folder/x/A.pdf", "folder/y/a.pdf", "folder/stored.pdf"})
        writeEmptyFile(scratchFile(name));
    // Stored under the same path the folder search will find, which is what marks the file as
    // known.
    store({.id = "stored", .title = "Stored", .filepath = scratchFile("folder/stored.pdf")});
    const auto vm = makeViewModel();
    vm->setImportPicker(std::make_shared<FixedPicker>(QStringList{scratchFile("folder")}));
    finish(vm->openImportPanel());
    EXPECT_TRUE(vm->showImportPicker());
    EXPECT_EQ(fileNames(vm->discoveredPDFs()), QStringList({"A.pdf", "a.pdf", "b.pdf"}));
    EXPECT_FALSE(vm->isImporting());
}

TEST_F(LibraryImportTest, OneNewFileInAFolderStillGoesToReview)
{
    writeEmptyFile(scratchFile("one/only.pdf"));
    const auto vm = makeViewModel();
    vm->setImportPicker(std::make_shared<FixedPicker>(QStringList{scratchFile("one")}));
    finish(vm->openImportPanel());
    // A single file chosen directly would be imported at once, but coming from a folder it must be
    // confirmed first.
    EXPECT_TRUE(vm->showImportPicker());
    EXPECT_EQ(fileNames(vm->discoveredPDFs()), QStringList({"only.pdf"}));
}

TEST_F(LibraryImportTest, CancelledPickerChangesNothing)
{
    const auto vm = makeViewModel();
    vm->setImportPicker(std::make_shared<FixedPicker>(std::nullopt));
    finish(vm->openImportPanel());
    settle();
    // The log starts only once the database has been opened, so an empty one means that neither
    // creating the view model nor the cancelled choice ran a statement. Settling first lets late
    // work show up.
    EXPECT_TRUE(log.statements().isEmpty());
    EXPECT_FALSE(vm->showImportPicker());
    EXPECT_FALSE(vm->errorMessage());
}

TEST_F(LibraryImportTest, FilesAllStoredOrNoPdfGiveTheNotice)
{
    QStringList stored;
    for (const char *id : {"one", "two", "three"}) {
        // These files are never written to disk; the match against the library goes by path alone.
        stored.append(scratchFile(QStringLiteral("%1.pdf").arg(id)));
        store({.id = id, .title = id, .filepath = stored.last()});
    }
    const auto vm = makeViewModel();
    vm->setImportPicker(std::make_shared<FixedPicker>(stored));
    finish(vm->openImportPanel());
    EXPECT_EQ(vm->errorMessage(), QString("All selected files (3) are already in your library."));

    writeEmptyFile(scratchFile("empty/readme.txt"));
    vm->setImportPicker(std::make_shared<FixedPicker>(QStringList{scratchFile("empty")}));
    finish(vm->openImportPanel());
    // A folder without PDFs leads to the same notice, with a count of 0.
    EXPECT_EQ(vm->errorMessage(), QString("All selected files (0) are already in your library."));
    EXPECT_FALSE(vm->showImportPicker());
}

TEST_F(LibraryImportTest, KnownPathsFallBackToTheLoadedPapers)
{
    store({.id = "loaded", .title = "Loaded", .filepath = scratchFile("loaded.pdf")});
    const auto vm = makeViewModel();
    // Has to run while the table is still readable. Once it is renamed, the stored paths can no
    // longer be fetched and only the papers in memory can identify the file.
    finish(vm->loadPapers());
    breakPapersTable();
    finish(vm->importSelected({QUrl::fromLocalFile(scratchFile("loaded.pdf"))}, false));
    repairPapersTable();
    EXPECT_EQ(vm->errorMessage(), QString("All selected files (1) are already in your library."));
}

TEST_F(LibraryImportTest, RealImportStoresRowsChunksAndCoversAndReportsTheFigures)
{
    QStringList paths;
    for (int i = 1; i <= 3; ++i) {
        PdfFixture pdf;
        pdf.title = QStringLiteral("Generated %1").arg(i);
        pdf.author = QStringLiteral("Author %1").arg(i);
        // The long first page and short second one should give at least two text chunks, which the
        // query at the end checks.
        pdf.pages = {FixturePage{wordsText(300, QStringLiteral("p%1w").arg(i))}, FixturePage{wordsText(40)}};
        paths.append(scratchFile(QStringLiteral("real/paper%1.pdf").arg(i)));
        pdf.writeTo(paths.last());
    }
    const QString broken = scratchFile("real/broken.pdf");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a pdf at all");
    }

    // One file chosen directly is imported without review.
    const auto vm = makeViewModel();
    vm->setImportPicker(std::make_shared<FixedPicker>(QStringList{paths[0]}));
    finish(vm->openImportPanel());
    EXPECT_FALSE(vm->showImportPicker());
    // The panel operation ends once the import has started, not when it is done, hence the wait
    // that follows.
    EXPECT_TRUE(vm->isImporting());
    waitUntilIdle(*vm);
    ASSERT_TRUE(vm->lastImportResult());
    EXPECT_EQ(vm->lastImportResult()->indexed, QStringList({paths[0]}));
    ASSERT_TRUE(LibrarySettings(settingsFile).lastImportDate());

    // The broken file sits in the middle to show that a failure does not keep the other files from
    // being indexed.
    vm->startImport({paths[1], broken, paths[2]});
    waitUntilIdle(*vm);
    const IndexFilesResponse result = *vm->lastImportResult();
    EXPECT_EQ(result.indexed.size(), 2);
    EXPECT_EQ(result.errors, (QHash<QString, QString>{{broken, "Failed to load PDF"}}));
    // The count starts afresh for this import and includes the broken file: 2 indexed and 1 error.
    EXPECT_EQ(vm->importingCount(), 3);
    EXPECT_TRUE(vm->importStatus().startsWith("Indexed: "));

    // The refresh after the import shows the new papers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->papers().size() == 3; }, 5000));
    for (const Paper &paper : vm->papers()) {
        SCOPED_TRACE(paper.filepath.toStdString());
        EXPECT_TRUE(paper.title.startsWith("Generated "));
        EXPECT_EQ(paper.pageCount, 2);
        EXPECT_TRUE(QFileInfo::exists(paper.coverPath));
        const SqlRows chunks =
            db.query("SELECT COUNT(*) AS n FROM fts_papers WHERE paper_id = ?", {paper.id});
        EXPECT_GE(rowInteger(chunks.front(), "n").value_or(0), 2);
    }
}

} // namespace
} // namespace quarrylume::testing
