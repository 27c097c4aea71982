/*
 * Writes search items to an SQLite file through the index and reads them back over a separate
 * read-only connection. The index works asynchronously: a call returns before its write is done
 * and the outcome arrives in a completion, so a test must wait for that, or destroy the index,
 * before it looks at the file. Further tests hold a lock on the file to show that callers are not
 * blocked, and make the folder unusable to show how errors travel back through
 * CoreSpotlightIndexer to standard output.
 */
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/DesktopSearchIndex.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <future>
#include <map>
#include <memory>

using namespace quarrylume;
using quarrylume::testing::TempDataFolder;

namespace {

// Description and creation date stay unset, so a test that needs them adds them and the others get
// NULL columns.
SearchIndexItem makeItem(const QString &id, const QString &title)
{
    SearchIndexItem item;
    item.uniqueIdentifier = id;
    item.domainIdentifier = CoreSpotlightIndexer::domainIdentifier();
    item.contentType = QStringLiteral("application/pdf");
    item.title = title;
    // The empty second name shows whether empty entries survive storage; they are expected as ""
    // in the JSON array.
    item.authorNames = {QStringLiteral("Ada Lovelace"), QString()};
    item.keywords = {QStringLiteral("Physics")};
    return item;
}

// Waits for one completion and hands back its outcome.
struct CompletionWaiter {
    // Shared because the waiter can be gone before the callback runs: tests declare it after the
    // index, so it is destroyed first, while the index's destructor may still be finishing writes.
    std::shared_ptr<std::promise<std::optional<Error>>> promise = std::make_shared<std::promise<std::optional<Error>>>();
    // Relies on the promise being declared above it, and get_future may be called once per
    // promise.
    std::future<std::optional<Error>> future = promise->get_future();

    // The lambda copies the shared pointer and does not refer to the waiter. Use it for one write:
    // setting the promise a second time throws.
    SearchIndexBackend::Completion completion() const
    {
        return [p = promise](const std::optional<Error> &error) { p->set_value(error); };
    }
    // Blocks until the completion has run. get() uses the future up, so a waiter can be waited on
    // once.
    std::optional<Error> wait() { return future.get(); }
};

// The optional fields mirror columns that may be NULL; the other three are expected to hold text
// in every row.
struct StoredItem {
    QString title, authorNames, keywords;
    std::optional<QString> description, creationDate;
};

// Reads the stored items straight from the file, as the search provider will.
std::map<QString, StoredItem> storedItems(const QString &path)
{
    sqlite3 *raw = nullptr;
    // Opening read-only does not create a missing file, so an index that wrote nothing to this
    // path fails here and does not pass as an empty one.
    EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    sqlite3_stmt *statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db.get(),
                                 "SELECT unique_identifier, title, author_names, keywords, content_description, "
                                 "content_creation_date FROM items",
                                 -1, &statement, nullptr),
              SQLITE_OK);
    // Keeps SQL NULL apart from empty text, which the tests for a missing description depend on.
    // The text is copied at once, because SQLite's pointer is good just until the next step or
    // finalize.
    auto text = [&](int column) -> std::optional<QString> {
        if (sqlite3_column_type(statement, column) == SQLITE_NULL)
            return std::nullopt;
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    };
    std::map<QString, StoredItem> items;
    // The first four columns are dereferenced without a check, so they must not be NULL. Rows
    // sharing an identifier would collapse into one map entry.
    while (sqlite3_step(statement) == SQLITE_ROW)
        items[*text(0)] = {*text(1), *text(2), *text(3), text(4), text(5)};
    // Must come before the connection closes: sqlite3_close refuses with SQLITE_BUSY while a
    // statement is open, and the handle would leak.
    sqlite3_finalize(statement);
    return items;
}

TEST(DesktopSearchIndexTest, KeepsItemsInItsOwnFileAndReplacesByIdentifier)
{
    const TempDataFolder folder;
    DesktopSearchIndex index(folder.path());
    EXPECT_EQ(index.filePath(), folder.path() + QStringLiteral("/search-index.db"));

    SearchIndexItem first = makeItem(QStringLiteral("p1"), QStringLiteral("First"));
    first.contentDescription = QStringLiteral("Research paper by Ada Lovelace, ");
    // Given in UTC so that the stored text, "1843-01-01T00:00:00Z", is the same in whatever time
    // zone the test runs.
    first.contentCreationDate = QDateTime(QDate(1843, 1, 1), QTime(0, 0), Qt::UTC);
    CompletionWaiter written;
    index.indexItems({first, makeItem(QStringLiteral("p2"), QStringLiteral("Second"))}, written.completion());
    EXPECT_FALSE(written.wait().has_value());

    auto items = storedItems(index.filePath());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items["p1"].title, QStringLiteral("First"));
    EXPECT_EQ(items["p1"].authorNames, QStringLiteral(R"(["Ada Lovelace",""])"));
    EXPECT_EQ(items["p1"].keywords, QStringLiteral(R"(["Physics"])"));
    EXPECT_EQ(items["p1"].description, QStringLiteral("Research paper by Ada Lovelace, "));
    EXPECT_EQ(items["p1"].creationDate, QStringLiteral("1843-01-01T00:00:00Z"));
    EXPECT_FALSE(items["p2"].description.has_value());
    EXPECT_FALSE(items["p2"].creationDate.has_value());

    // Writing "p1" again replaces the whole item and does not merge: the new one has no
    // description, so the old one must be gone, while "p2" keeps the count at 2.
    CompletionWaiter replaced;
    index.indexItems({makeItem(QStringLiteral("p1"), QStringLiteral("Renamed"))}, replaced.completion());
    EXPECT_FALSE(replaced.wait().has_value());
    items = storedItems(index.filePath());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items["p1"].title, QStringLiteral("Renamed"));
    EXPECT_FALSE(items["p1"].description.has_value());
}

TEST(DesktopSearchIndexTest, DeletingRemovesOnlyThoseItemsAndUnknownIdsAreFine)
{
    const TempDataFolder folder;
    DesktopSearchIndex index(folder.path());
    CompletionWaiter written;
    index.indexItems({makeItem(QStringLiteral("p1"), QStringLiteral("A")), makeItem(QStringLiteral("p2"), QStringLiteral("B"))},
                     written.completion());
    written.wait();

    CompletionWaiter removed;
    // The unknown id neither turns the outcome into an error nor keeps "p1" in the same call from
    // being deleted.
    index.deleteItems({QStringLiteral("p1"), QStringLiteral("never-indexed")}, removed.completion());
    EXPECT_FALSE(removed.wait().has_value());
    const auto items = storedItems(index.filePath());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.begin()->first, QStringLiteral("p2"));
}

TEST(DesktopSearchIndexTest, ReturnsBeforeTheWriteWhileTheFileIsLocked)
{
    const TempDataFolder folder;
    DesktopSearchIndex index(folder.path());
    CompletionWaiter created;
    // Done first so that the file exists, and waited for so that this write does not itself hold
    // the lock when the test asks for it below.
    index.indexItems({makeItem(QStringLiteral("p1"), QStringLiteral("A"))}, created.completion());
    created.wait();

    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(index.filePath()).constData(), &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> other(raw, &sqlite3_close);
    // While this transaction is open no other connection can write, so the next write cannot
    // complete however fast its thread is.
    ASSERT_EQ(sqlite3_exec(other.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    CompletionWaiter blocked;
    index.indexItems({makeItem(QStringLiteral("p2"), QStringLiteral("B"))}, blocked.completion());
    // The call came back although the write cannot have happened yet.
    EXPECT_NE(blocked.future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // Releasing the lock lets the pending write through. It has to end without an error, so
    // meeting a locked file must make the index wait and not give up at once.
    ASSERT_EQ(sqlite3_exec(other.get(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(blocked.wait().has_value());
    EXPECT_EQ(storedItems(index.filePath()).size(), 2u);
}

// Twenty items go in, "p0" to "p19", and one deletion follows, leaving 19. The deletion was queued
// last and has to run last: carried out before the insert of "p0", it would leave 20.
TEST(DesktopSearchIndexTest, QueuedWritesFinishBeforeDestruction)
{
    const TempDataFolder folder;
    // Kept outside the block because the file is read after the index is gone. The writes pass no
    // completion, so destruction is the one thing here that waits for them.
    QString path;
    {
        DesktopSearchIndex index(folder.path());
        path = index.filePath();
        for (int i = 0; i < 20; ++i)
            index.indexItems({makeItem(QStringLiteral("p%1").arg(i), QStringLiteral("T"))}, {});
        index.deleteItems({QStringLiteral("p0")}, {});
    }
    EXPECT_EQ(storedItems(path).size(), 19u);
}

TEST(DesktopSearchIndexTest, AnUnusableFolderFailsEveryWriteWithALine)
{
    const TempDataFolder folder;
    ASSERT_TRUE(folder.blockWithAFile());

    ::testing::internal::CaptureStdout();
    {
        DesktopSearchIndex index(folder.path());
        // Declared after the index and therefore destroyed before it, so completions may still
        // arrive when the indexer no longer exists.
        const CoreSpotlightIndexer indexer(index);
        Paper paper;
        paper.id = QStringLiteral("p1");
        // Creating the index on the blocked folder raises nothing; the error shows up per write,
        // once for each of these three calls.
        indexer.indexPaper(paper);
        indexer.indexPapers({paper});
        indexer.removePaper(QStringLiteral("p1"));
    } // destruction waits for the three completions
    const QStringList lines = QString::fromStdString(::testing::internal::GetCapturedStdout()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The lines are expected in the order of the calls, so failed writes complete in the order
    // they were queued.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("CoreSpotlightIndexer: Error indexing paper p1: "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("CoreSpotlightIndexer: Error performing batch index: "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("CoreSpotlightIndexer: Error removing item p1: "))) << lines[2].toStdString();
    // Something must follow the prefix, but its wording is left open.
    EXPECT_GT(lines[0].size(), QStringLiteral("CoreSpotlightIndexer: Error indexing paper p1: ").size());
}

} // namespace
