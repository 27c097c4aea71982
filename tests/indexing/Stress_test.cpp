// Imports, searches, tag edits and removals all at once, for a bounded number
// of iterations: nothing crashes, every failure is one of the program's
// errors, and the library ends consistent.
#include "IndexingLibrary.h"
#include "LibraryConsistency.h"

#include "indexing/PDFIndexer.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "model/ApplicationSettings.h"
#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"
#include "support/LoopbackHttpServer.h"
#include "support/PdfFixture.h"
#include "support/TempDataFolder.h"
#include "support/TestScale.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

const QString BASE_URL_KEY = QString::fromLatin1(PDFIndexer::BOOK_METADATA_BASE_URL_KEY);

// Shares no factor with the stride of 7 the importers use below, so 24 steps in a row visit 24
// different files.
constexpr int FILES = 24;
constexpr int IMPORTERS = 6; // as many as an import runs at once
constexpr int IMPORTS_EACH = scaleForBuild(60, 20);
constexpr int SEARCHERS = 2;
constexpr int SEARCHES_EACH = scaleForBuild(400, 130);
constexpr int TAGGERS = 2;
constexpr int TAG_EDITS_EACH = scaleForBuild(400, 130);
constexpr int REMOVALS = scaleForBuild(150, 50);

// A paragraph pasted into the search field: 200 different words.
QString pastedParagraph()
{
    // The words run from s1p0w1 to s1p0w200 and carry the prefix of page 0 of stress file 1, so
    // the long query resembles text that is really in the library.
    QStringList words;
    for (int i = 1; i <= 200; ++i)
        words.append(QStringLiteral("s1p0w%1").arg(i));
    return words.join(u' ');
}

// What users type into the search field, sensible or not.
QStringList searchTexts()
{
    return {
        QStringLiteral("s3p0w4"), QStringLiteral("s1p1w7 s1p1w8"), QStringLiteral("\"s2p0w1 s2p0w2\""),
        QStringLiteral("s5*"), QStringLiteral("s4p0w1 OR s6p0w2"), QStringLiteral("s7p0w1 NEAR s7p0w3"),
        QStringLiteral("NOT s1p0w1"), QString(), QStringLiteral("   "), QStringLiteral("\""),
        QStringLiteral("\"unclosed phrase"), QStringLiteral("AND"), QStringLiteral("OR OR NOT"),
        QStringLiteral("NEAR("), QStringLiteral("((("), QStringLiteral(")"), QStringLiteral("*"),
        QStringLiteral("^s1"), QStringLiteral("-s2"), QStringLiteral("title:s1p0w1"),
        QStringLiteral("'; DROP TABLE papers; --"), QStringLiteral("a\u0000b"), QStringLiteral("\U0001F44D \u0645\u0631\u062D\u0628\u0627"),
        QStringLiteral("e\u0301t\u00E9"), QString(2000, QLatin1Char('x')), QStringLiteral("s1p0w1 ").repeated(12),
        pastedParagraph(),
    };
}

// The content depends on the number alone, so importing a file again meets the same text. File 5
// gets 1 + 5 % 4 = 2 pages, of 200 + 655 % 900 = 855 and 200 + 726 % 900 = 926 words. The prefix,
// such as s5p1w, differs from page to page, which lets a query aim at one page of one file.
PdfFixture stressFile(int number)
{
    PdfFixture fixture;
    fixture.title = QStringLiteral("Stress %1").arg(number);
    for (int page = 0; page < 1 + number % 4; ++page)
        fixture.pages.append(
            FixturePage{wordsText(200 + (number * 131 + page * 71) % 900, QStringLiteral("s%1p%2w").arg(number).arg(page))});
    return fixture;
}

// Counts the failures of each kind; anything but the program's Error fails the test.
class FailureTally {
public:
    // Called from several threads at once. The operation runs before the lock is taken, since
    // holding it there would put the threads in a queue and end the overlap the test is after. An
    // exception of neither caught type would leave the thread function and terminate the process.
    void run(const std::function<void()> &operation)
    {
        try {
            operation();
        } catch (const Error &error) {
            const std::lock_guard lock(m_mutex);
            // Failures with equal domain, code and description share one entry, which the first of
            // them creates at zero.
            ++m_counts[QStringLiteral("%1 %2: %3").arg(error.domain()).arg(error.code()).arg(error.description())];
        } catch (const std::exception &error) {
            ADD_FAILURE() << "unexpected exception: " << error.what();
        }
    }
    QMap<QString, int> counts() const
    {
        const std::lock_guard lock(m_mutex);
        return m_counts;
    }

private:
    // Mutable because counts() is const and still has to lock.
    mutable std::mutex m_mutex;
    QMap<QString, int> m_counts;
};

class StressTest : public ::testing::Test, protected IndexingLibrary {
protected:
    void SetUp() override
    {
        // No test reaches the network: an unrouted loopback server answers 404.
        applicationSettings()->setValue(BASE_URL_KEY, server.baseUrl());
        QDir().mkpath(folder.scratch() + QStringLiteral("/in"));
        for (int number = 0; number < FILES; ++number) {
            const QString path = folder.scratch() + QStringLiteral("/in/stress-%1.pdf").arg(number);
            stressFile(number).writeTo(path);
            // Kept absolute because the end of the test compares these strings with the stored
            // file paths.
            files.append(QFileInfo(path).absoluteFilePath());
        }
    }
    // The setting is reached through a global accessor and would otherwise outlast the fixture,
    // pointing later tests at this server.
    void TearDown() override { applicationSettings()->remove(BASE_URL_KEY); }

    // A snapshot: another thread may delete a paper before its id is used. Callers therefore take
    // a fresh list in each round and must expect an id to be gone.
    QStringList storedIds() const
    {
        QStringList ids;
        for (const Paper &paper : library.fetchPapers())
            ids.append(paper.id);
        return ids;
    }

    QStringList files;
};

} // namespace

TEST_F(StressTest, ImportSearchTagAndRemoveAtOnceEndConsistent)
{
    // Const, so that indexing it from several threads reads the shared list and cannot detach it.
    const QStringList texts = searchTexts();
    FailureTally failures;
    std::atomic<int> operations = 0;
    {
        // The threads are joined when this vector goes out of scope. What they capture by
        // reference is declared outside the block and so outlives them.
        std::vector<std::jthread> threads;
        // The lambda copies t, because the loop changes it while the thread is already running.
        for (int t = 0; t < IMPORTERS; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < IMPORTS_EACH; ++i) {
                    // Importer 1 takes files 5, 12, 19, then 26 % 24 = 2. Importers walk the same
                    // ring from different starts, so files are imported repeatedly and from
                    // different threads.
                    failures.run([&] { indexer.indexFile(files[(t * 5 + i * 7) % FILES]); });
                    ++operations;
                }
            });
        for (int t = 0; t < SEARCHERS; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < SEARCHES_EACH; ++i) {
                    const QString &text = texts[(t + i) % texts.size()];
                    failures.run([&] {
                        const QList<SearchResult> results = search.search(text);
                        const QStringList ids = storedIds();
                        // An empty library would make the modulo below divide by zero.
                        if (!ids.isEmpty())
                            (void)search.searchInPaper(ids[i % ids.size()], text);
                        if (!results.isEmpty())
                            (void)search.searchInPaper(results.front().paperId, text);
                    });
                    // A fixed amount per round, added even when steps fail or are skipped; the
                    // total is printed and no expectation rests on it.
                    operations += 3;
                }
            });
        for (int t = 0; t < TAGGERS; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < TAG_EDITS_EACH; ++i) {
                    // Both taggers draw on the same five names, so their edits can meet on one
                    // tag.
                    const QString tag = QStringLiteral("tag %1").arg((t + i) % 5);
                    failures.run([&] {
                        const QStringList ids = storedIds();
                        if (ids.isEmpty())
                            return;
                        const QString &id = ids[(i * 3 + t) % ids.size()];
                        // Rounds 2, 5, 8 and so on remove, the others add, so tags build up while
                        // some removals may find nothing to remove.
                        if (i % 3 == 2)
                            library.removeTag(id, tag);
                        else
                            library.addTag(id, tag);
                        (void)library.fetchTags(ids);
                        (void)library.fetchPapers(tag);
                    });
                    operations += 4;
                }
            });
        threads.emplace_back([&] {
            for (int i = 0; i < REMOVALS; ++i) {
                failures.run([&] {
                    const QStringList ids = storedIds();
                    // With 24 papers the picks are 0, 11, 22, then 33 % 24 = 9, spread over the
                    // list.
                    if (!ids.isEmpty())
                        library.deletePaper(ids[(i * 11) % ids.size()]);
                });
                operations += 2;
                std::this_thread::yield();
            }
        });
    }

    std::cout << "[ stress   ] " << operations.load() << " operations on " << IMPORTERS + SEARCHERS + TAGGERS + 1
              << " threads (" << IMPORTERS * IMPORTS_EACH << " imports, " << SEARCHERS * SEARCHES_EACH
              << " searches, " << TAGGERS * TAG_EDITS_EACH << " tag edits, " << REMOVALS << " removals)";
    // Errors are reported, not asserted on: a paper vanishing under a running operation is a
    // normal outcome here.
    const QMap<QString, int> counts = failures.counts();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        std::cout << "; " << it.key().toStdString() << ": " << it.value();
    std::cout << std::endl;

    // Meaningful only after the join, when no thread is halfway through a change.
    const QStringList problems = libraryProblems(db);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();

    // Afterwards one more import of every file completes the library.
    for (const QString &path : files)
        EXPECT_NO_THROW(indexer.indexFile(path)) << path.toStdString();
    // Compared as sets: a missing or stray path fails, the order does not matter.
    EXPECT_EQ(library.fetchAllFilepaths(), QSet<QString>(files.cbegin(), files.cend()));
    const QStringList after = libraryProblems(db);
    EXPECT_TRUE(after.isEmpty()) << after.join(u'\n').toStdString();
}

