// Broken, truncated, encrypted and strange files through the indexer and the
// PDF layer: each gives a paper or "Failed to load PDF", never a crash or a
// hang, and the library stays consistent.
#include "IndexingLibrary.h"
#include "LibraryConsistency.h"

#include "indexing/PDFIndexer.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "model/ApplicationSettings.h"
#include "model/Error.h"
#include "pdf/Document.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "support/LoopbackHttpServer.h"
#include "support/PdfMutations.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <thread>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

const QString BASE_URL_KEY = QString::fromLatin1(PDFIndexer::BOOK_METADATA_BASE_URL_KEY);

// A generous bound against hangs, not a speed target.
constexpr auto PER_FILE_BOUND = std::chrono::seconds(30);

// Everything one run needs, shared with the worker that runs each file, so a
// worker that never returns can be left behind without dangling references.
struct Library : IndexingLibrary {

    QString input(const QString &name) const { return folder.scratch() + QStringLiteral("/in/") + name; }
};

// Runs `work` on its own thread; false when it has not finished within the
// bound (the thread is then left running: the test has failed anyway).
bool finishesInTime(std::function<void()> work)
{
    std::packaged_task<void()> task(std::move(work));
    std::future<void> done = task.get_future();
    std::thread(std::move(task)).detach();
    if (done.wait_for(PER_FILE_BOUND) != std::future_status::ready)
        return false;
    done.get(); // rethrows what escaped `work`
    return true;
}

QString outcomeOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const Error &error) {
        return QStringLiteral("%1 %2: %3").arg(error.domain()).arg(error.code()).arg(error.description());
    } catch (const std::exception &error) {
        return QStringLiteral("unexpected exception: ") + QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unexpected non-standard exception");
    }
}

int outlineDepth(const QList<pdf::OutlineItem> &items)
{
    int depth = 0;
    for (const pdf::OutlineItem &item : items)
        depth = std::max(depth, 1 + outlineDepth(item.children));
    return depth;
}

// Every reading operation of the layer on one file. Engine failures after
// opening are errors of domain "PDF"; the calls that give none for a missing
// page do so.
QStringList exercisePdfLayer(const QString &path)
{
    QStringList engineErrors;
    const auto tolerate = [&](const std::function<void()> &call) {
        try {
            call();
        } catch (const Error &error) {
            if (error.domain() != QStringLiteral("PDF"))
                throw;
            engineErrors << error.description();
        }
    };
    const std::unique_ptr<pdf::Document> document = pdf::Document::open(path);
    if (!document)
        return engineErrors;
    const int count = document->pageCount();
    EXPECT_GE(count, 0);
    tolerate([&] { (void)document->titleAttribute(); });
    tolerate([&] { (void)document->authorAttribute(); });
    QList<int> pages;
    for (int i = 0; i < std::min(count, 6); ++i)
        pages << i;
    if (count > 6)
        pages << count - 1;
    for (int page : pages) {
        tolerate([&] { (void)document->pageText(page); });
        tolerate([&] { (void)document->renderPage(page, QSize(300, 400)); });
    }
    EXPECT_EQ(document->pageText(-1), std::nullopt);
    EXPECT_EQ(document->pageText(count), std::nullopt);
    EXPECT_TRUE(document->renderPage(count, QSize(300, 400)).isNull());
    tolerate([&] { EXPECT_LE(outlineDepth(document->outline()), pdf::OUTLINE_DEPTH_LIMIT); });
    return engineErrors;
}

qint64 storedChunkCount(DatabaseManager &db, const QString &paperId)
{
    const SqlRows rows = db.query(QStringLiteral("SELECT chunk_count FROM papers WHERE id = ?"), {paperId});
    return rows.empty() ? -1 : rowInteger(rows.front(), QStringLiteral("chunk_count")).value_or(-1);
}

class MutatedPdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No test reaches the network: an unrouted loopback server answers 404.
        applicationSettings()->setValue(BASE_URL_KEY, env->server.baseUrl());
        QDir().mkpath(env->folder.scratch() + QStringLiteral("/in"));
    }
    void TearDown() override { applicationSettings()->remove(BASE_URL_KEY); }

    std::shared_ptr<Library> env = std::make_shared<Library>();
};

} // namespace

TEST_F(MutatedPdfTest, EveryVariantGivesAPaperOrFailedToLoadAndTheLibraryStaysConsistent)
{
    const QList<PdfVariant> variants = allPdfVariants();
    QMap<QString, int> outcomes;
    int engineErrorFiles = 0;
    for (const PdfVariant &variant : variants) {
        SCOPED_TRACE(variant.name.toStdString());
        const QString path = env->input(variant.name + QStringLiteral(".pdf"));
        variant.writeTo(path);

        std::optional<Paper> paper;
        std::exception_ptr failure;
        QStringList engineErrors;
        const bool finished = finishesInTime([env = env, path, &paper, &failure, &engineErrors] {
            try {
                paper = env->indexer.indexFile(path);
            } catch (...) {
                failure = std::current_exception();
            }
            engineErrors = exercisePdfLayer(path);
        });
        ASSERT_TRUE(finished) << "no answer within the bound";

        if (paper) {
            ++outcomes[QStringLiteral("paper")];
            EXPECT_EQ(paper->filepath, QFileInfo(path).absoluteFilePath());
            EXPECT_GE(paper->pageCount, 0);
        } else {
            const QString outcome = outcomeOf(failure);
            ++outcomes[outcome];
            EXPECT_EQ(outcome, QStringLiteral("PDFIndexer 1: Failed to load PDF"));
        }
        if (!engineErrors.isEmpty())
            ++engineErrorFiles;
        const QStringList problems = libraryProblems(env->db);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }

    std::cout << "[ mutated  ] " << variants.size() << " files tried";
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        std::cout << "; " << it.key().toStdString() << ": " << it.value();
    std::cout << "; files with PDF-layer errors after opening: " << engineErrorFiles << std::endl;
    // Every file is a different path, so every paper is its own row.
    const SqlRows rows = env->db.query(QStringLiteral("SELECT COUNT(*) AS n FROM papers"));
    EXPECT_EQ(rowInteger(rows.front(), QStringLiteral("n")), outcomes.value(QStringLiteral("paper")));
}

TEST_F(MutatedPdfTest, SeedsAreReadablePapersWithText)
{
    for (const PdfVariant &seed : validSeedPdfs()) {
        SCOPED_TRACE(seed.name.toStdString());
        const QString path = env->input(seed.name + QStringLiteral(".pdf"));
        seed.writeTo(path);
        const Paper paper = env->indexer.indexFile(path);
        EXPECT_GE(paper.pageCount, 1);
        EXPECT_GE(storedChunkCount(env->db, paper.id), 1);
    }
    EXPECT_TRUE(libraryProblems(env->db).isEmpty());
}

// Files whose structure lies give what they really hold. A page tree that
// loops once failed the whole file with the engine's "cycle in page tree"
// (from the page text, or from the cover when the first page is behind it); a
// claim of two billion pages with "cannot find page 2" (and a reader would
// have offered them all); a negative claim was stored as page_count -1.
TEST_F(MutatedPdfTest, StrangeStructuresGiveThePagesTheyReallyHold)
{
    struct Case {
        const char *name;
        int pages;        // -1: "Failed to load PDF"
        int textPages;    // pages that can be read, one chunk each
        int outlineDepth;
    };
    const std::vector<Case> cases = {
        {"outline-child-points-to-ancestor", 2, 2, 2},
        {"outline-next-loops", 2, 2, 2},
        {"outline-deep-indirect", 1, 1, pdf::OUTLINE_DEPTH_LIMIT},
        // The engine gives up on objects nested this deep: the outline is unreadable.
        {"outline-deep-direct", 1, 1, 0},
        // The tree claims three pages; the ones behind the loop cannot be read.
        {"page-tree-kid-is-root", 3, 1, 0},
        {"page-tree-loops-back", 3, 1, 0},
        {"page-tree-first-kid-missing", 2, 1, 0},
        {"page-tree-first-kid-is-root", 2, 0, 0},
        {"page-count-huge", 1, 1, 0},
        {"page-count-negative", 0, 0, 0},
        {"encrypted-user-password", -1, 0, 0},
        {"zero-bytes", -1, 0, 0},
        {"plain-text", -1, 0, 0},
        {"x", -1, 0, 0},
    };
    QHash<QString, PdfVariant> variants;
    for (const PdfVariant &variant : strangePdfVariants())
        variants.insert(variant.name, variant);
    ASSERT_EQ(variants.size(), qsizetype(cases.size()));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = env->input(QLatin1String(c.name) + QStringLiteral(".pdf"));
        ASSERT_TRUE(variants.contains(QLatin1String(c.name)));
        variants.value(QLatin1String(c.name)).writeTo(path);
        if (c.pages < 0) {
            EXPECT_FALSE(pdf::Document::open(path));
            try {
                env->indexer.indexFile(path);
                ADD_FAILURE() << "indexed";
            } catch (const Error &error) {
                EXPECT_EQ(error.domain(), QStringLiteral("PDFIndexer"));
                EXPECT_EQ(error.code(), 1);
            }
            continue;
        }
        const auto document = pdf::Document::open(path);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->pageCount(), c.pages);
        EXPECT_EQ(outlineDepth(document->outline()), c.outlineDepth);
        const Paper paper = env->indexer.indexFile(path);
        EXPECT_EQ(paper.pageCount, c.pages);
        EXPECT_EQ(storedChunkCount(env->db, paper.id), c.textPages);
    }
    EXPECT_TRUE(libraryProblems(env->db).isEmpty());
}
