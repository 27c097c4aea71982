/*
 * Runs the indexer over small generated PDFs and checks what it leaves in the database, the covers
 * folder and the recorded mirror. Tests of ids, hashes and chunking call static functions
 * directly; the others use a fixture that is itself a complete temporary library, write a PDF into
 * its input folder, index it and read the rows back with SQL. The book lookup is directed to the
 * fixture's loopback server, which has to be given a route before a file with an ISBN can get book
 * data. Later tests cover known and moved content, cancellation at several moments, and several
 * files indexed at once.
 */
#include "IndexingLibrary.h"

#include "indexing/PDFIndexer.h"

#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "model/ApplicationSettings.h"
#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "support/LoopbackHttpServer.h"
#include "support/PdfFixture.h"
#include "support/TempDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace quarrylume;
using namespace quarrylume::testing;

namespace {

const QString BASE_URL_KEY = QString::fromLatin1(PDFIndexer::BOOK_METADATA_BASE_URL_KEY);

// Inherits the library, so tests name db, indexer, mirror and server directly. The test framework
// builds a new object for each test, which therefore starts with an empty folder and database.
class PDFIndexerTest : public ::testing::Test, protected IndexingLibrary {
protected:
    void SetUp() override
    {
        // No test reaches the network: an unrouted loopback server answers 404.
        applicationSettings()->setValue(BASE_URL_KEY, server.baseUrl());
        QDir().mkpath(folder.scratch() + QStringLiteral("/in"));
    }
    void TearDown() override { applicationSettings()->remove(BASE_URL_KEY); }

    // Writing to a name already used puts other content at the same path, which the test of moved
    // files relies on.
    QString write(const QString &name, const PdfFixture &fixture) const
    {
        const QString path = folder.scratch() + QStringLiteral("/in/") + name;
        fixture.writeTo(path);
        return path;
    }

    static PdfFixture onePage(const QString &text, std::optional<QString> title = QStringLiteral("A Title"))
    {
        PdfFixture fixture;
        fixture.title = std::move(title);
        fixture.pages = {FixturePage{text}};
        return fixture;
    }

    // The query must name its result column n. A missing row or a value that is no integer gives
    // -1, which cannot be mistaken for a true count of 0.
    qint64 count(const QString &sql, const SqlParams &params = {})
    {
        const SqlRows rows = db.query(sql, params);
        return rows.empty() ? -1 : rowInteger(rows.front(), QStringLiteral("n")).value_or(-1);
    }

    SqlRow paperRow(const QString &id)
    {
        const SqlRows rows = db.query(QStringLiteral("SELECT * FROM papers WHERE id = ?"), {id});
        return rows.empty() ? SqlRow() : rows.front();
    }

    // Ordered by rowid, so the tests can address a paper's chunks by position.
    QStringList chunkTexts(const QString &id)
    {
        QStringList texts;
        for (const SqlRow &row :
             db.query(QStringLiteral("SELECT content FROM fts_papers WHERE paper_id = ? ORDER BY rowid"), {id}))
            texts << rowText(row, QStringLiteral("content")).value_or(QString());
        return texts;
    }

    QStringList coverFiles() const { return QDir(indexer.coversFolder()).entryList(QDir::Files); }

};

QList<PDFIndexer::Word> pageWords(std::initializer_list<std::pair<int, int>> pages)
{
    QList<PDFIndexer::Word> words;
    // Runs on across pages: {{1, 10}, {2, 10}} gives w1 to w10 on page 1 and w11 to w20 on page 2,
    // so a word's text tells its overall position.
    int n = 0;
    for (const auto &[page, count] : pages) {
        for (int i = 0; i < count; ++i)
            words.append({QStringLiteral("w%1").arg(++n), page});
    }
    return words;
}

} // namespace

TEST(PDFIndexerIdentity, HashesAndIds)
{
    // The length is passed because the first byte is zero: without it the array would be built
    // from an empty C string.
    EXPECT_EQ(PDFIndexer::hexString(QByteArray("\x00\x0f\xff", 3)),
              (QStringList{QStringLiteral("00"), QStringLiteral("0f"), QStringLiteral("ff")}));
    // The first 16 bytes of SHA-256("abc").
    EXPECT_EQ(PDFIndexer::makePaperId(QStringLiteral("abc")), QStringLiteral("ba7816bf8f01cfea414140de5dae2223"));
    const QString id = PDFIndexer::makePaperId(QStringLiteral("/tmp/a.pdf"));
    EXPECT_NE(id, PDFIndexer::makePaperId(QStringLiteral("/tmp/b.pdf")));

    TempDataFolder folder;
    QDir().mkpath(folder.scratch());
    const QString empty = folder.scratch() + QStringLiteral("/empty");
    QFile file(empty);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The well-known SHA-256 of empty input: an empty file has a hash, unlike a missing one.
    EXPECT_EQ(PDFIndexer::contentHash(empty),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // Larger than one block: the digest covers every block.
    QByteArray big(3 * 1024 * 1024 + 7, 'a');
    // Opening the same file for writing again truncates it, so the path now holds just the new
    // bytes. Their number, 3145735, is odd, so no power-of-two block size above 1 divides it and
    // the last block is a partial one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big);
    file.close();
    EXPECT_EQ(PDFIndexer::contentHash(empty),
              QStringLiteral("7d8aedf62548b6943c912ca5192d7a2c13322cd689d7a47d4b3944b4bb2e30c6"));
    EXPECT_NE(PDFIndexer::contentHash(empty), PDFIndexer::contentHash(folder.scratch() + QStringLiteral("/missing")));
    // A file that cannot be read gives no value at all, not the hash of nothing.
    EXPECT_FALSE(PDFIndexer::contentHash(folder.scratch() + QStringLiteral("/missing")));
}

// Chunks hold up to 768 words and start 640 words apart, so neighbours share 128. A page of 1000
// words gives 1 to 768 and 641 to 1000. With 1409 words the second chunk ends at 1408, and a third
// from 1281 is needed for one more word. A chunk that reaches the end of its page is the last one
// there, which is why 768 words give a single chunk. The next page starts afresh without overlap,
// as at word 801.
TEST(PDFIndexerChunks, PageBoundOverlappingChunks)
{
    struct Case {
        const char *name;
        QList<PDFIndexer::Word> words;
        QList<std::tuple<int, int, int>> chunks; // first word, last word, page
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"700 words", pageWords({{1, 700}}), {{1, 700, 1}}},
        {"768 words", pageWords({{1, 768}}), {{1, 768, 1}}},
        {"1000 words", pageWords({{1, 1000}}), {{1, 768, 1}, {641, 1000, 1}}},
        {"1409 words", pageWords({{1, 1409}}), {{1, 768, 1}, {641, 1408, 1}, {1281, 1409, 1}}},
        {"two pages of 10", pageWords({{1, 10}, {2, 10}}), {{1, 10, 1}, {11, 20, 2}}},
        {"page cut mid-chunk", pageWords({{1, 800}, {3, 5}}), {{1, 768, 1}, {641, 800, 1}, {801, 805, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PDFIndexer::Chunk> chunks = PDFIndexer::makeChunks(c.words);
        // Ends the test on a wrong number, since the loop reads both lists with the same index.
        ASSERT_EQ(chunks.size(), c.chunks.size());
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            const auto [first, last, page] = c.chunks[i];
            QStringList expected;
            // Both ends are inclusive, as in the table of cases.
            for (int w = first; w <= last; ++w)
                expected << QStringLiteral("w%1").arg(w);
            EXPECT_EQ(chunks[i].text, expected.join(QLatin1Char(' ')));
            EXPECT_EQ(chunks[i].pageNum, page);
            // The index counts through the whole document and does not restart on a new page.
            EXPECT_EQ(chunks[i].index, i);
        }
    }
}

TEST_F(PDFIndexerTest, IndexesAPaperWithRowsChunksCoverAndMirror)
{
    PdfFixture fixture;
    fixture.title = QStringLiteral("Deep Learning for PDE");
    fixture.author = QStringLiteral("Ada Lovelace");
    // 1000 words make two chunks, the blank page none and the last page one: the three expected
    // below.
    fixture.pages = {FixturePage{wordsText(1000)}, FixturePage{QString()}, FixturePage{QStringLiteral("last page")}};
    const QString path = write(QStringLiteral("paper.pdf"), fixture);

    const Paper paper = indexer.indexFile(path);
    EXPECT_EQ(paper.id, PDFIndexer::makePaperId(path));
    EXPECT_EQ(paper.title, QStringLiteral("Deep Learning for PDE"));
    EXPECT_EQ(paper.authors, QStringLiteral("Ada Lovelace"));
    EXPECT_FALSE(paper.year);
    EXPECT_EQ(paper.pageCount, 3);
    EXPECT_EQ(paper.filepath, path);
    EXPECT_EQ(paper.coverPath, indexer.coversFolder() + QLatin1Char('/') + paper.id + QStringLiteral(".jpg"));
    QStringList tags = paper.tags;
    tags.sort();
    EXPECT_EQ(tags, (QStringList{QStringLiteral("AI & Machine Learning"), QStringLiteral("Differential Equations")}));

    const SqlRow row = paperRow(paper.id);
    // Counts chunks, not pages; that both are 3 here is a coincidence of the fixture.
    EXPECT_EQ(rowInteger(row, QStringLiteral("chunk_count")), 3);
    EXPECT_EQ(rowText(row, QStringLiteral("content_hash")), PDFIndexer::contentHash(path));
    // A UTC time to the second, such as 2024-01-01T00:00:00Z, has 20 characters.
    EXPECT_EQ(rowText(row, QStringLiteral("date_indexed")).value_or(QString()).size(), 20);
    // The blank second page still counts in the numbering, which starts at 1, so the last text
    // belongs to page 3.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM fts_papers WHERE paper_id = ? AND page_num = 3"), {paper.id}), 1);
    const QStringList chunks = chunkTexts(paper.id);
    ASSERT_EQ(chunks.size(), 3);
    // Word 641 opens the second chunk, which shows the overlap in the stored text as well.
    EXPECT_TRUE(chunks[1].startsWith(QStringLiteral("w641 ")));
    EXPECT_EQ(chunks[2], QStringLiteral("last page"));

    const QImage cover(paper.coverPath);
    ASSERT_FALSE(cover.isNull());
    EXPECT_LE(cover.width(), 300);
    EXPECT_LE(cover.height(), 400);
    // The picture is scaled until one side meets the 300 by 400 box, so the other may be shorter.
    EXPECT_TRUE(cover.width() == 300 || cover.height() == 400);

    ASSERT_EQ(mirror.indexedItems().size(), 1);
    EXPECT_EQ(mirror.indexedItems().front().uniqueIdentifier, paper.id);
}

TEST_F(PDFIndexerTest, TitleAndAuthorFallbacks)
{
    // An empty title counts as none, and just the last extension is removed from the file name:
    // "draft.final.pdf" becomes "draft.final".
    const Paper fromName = indexer.indexFile(write(QStringLiteral("draft.final.pdf"), onePage(QStringLiteral("x"), QString())));
    EXPECT_EQ(fromName.title, QStringLiteral("draft.final"));
    EXPECT_EQ(fromName.authors, QString());
    const Paper noTitle = indexer.indexFile(write(QStringLiteral("notes.pdf"), onePage(QStringLiteral("x"), std::nullopt)));
    EXPECT_EQ(noTitle.title, QStringLiteral("notes"));
}

TEST_F(PDFIndexerTest, RejectsWhatIsNotAPdf)
{
    const QString path = folder.scratch() + QStringLiteral("/in/text.pdf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some text\n");
    file.close();
    try {
        indexer.indexFile(path);
        // Reached if no exception came; without it the test would pass when the text file is
        // accepted.
        FAIL() << "a text file was indexed";
    } catch (const Error &error) {
        EXPECT_EQ(error.domain(), QStringLiteral("PDFIndexer"));
        EXPECT_EQ(error.code(), 1);
        EXPECT_EQ(error.description(), QStringLiteral("Failed to load PDF"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM papers")), 0);
}

TEST_F(PDFIndexerTest, PagesWithoutTextAndDocumentsWithoutPages)
{
    PdfFixture blank;
    blank.pages = {FixturePage{QString()}, FixturePage{QString()}};
    const Paper noText = indexer.indexFile(write(QStringLiteral("blank.pdf"), blank));
    EXPECT_EQ(rowInteger(paperRow(noText.id), QStringLiteral("chunk_count")), 0);
    // Indexing leaves the list empty, whereas retagging would put "Untagged" there.
    EXPECT_TRUE(noText.tags.isEmpty());

    const Paper empty = indexer.indexFile(write(QStringLiteral("empty.pdf"), PdfFixture{}));
    // A document without pages is still a paper with a row. It has no first page to draw, so its
    // cover path stays empty.
    EXPECT_EQ(empty.pageCount, 0);
    EXPECT_EQ(empty.coverPath, QString());
    EXPECT_EQ(rowInteger(paperRow(empty.id), QStringLiteral("chunk_count")), 0);
}

TEST_F(PDFIndexerTest, KnownContentTouchesNothing)
{
    const QString path = write(QStringLiteral("a.pdf"), onePage(QStringLiteral("alpha beta")));
    const Paper first = indexer.indexFile(path);
    const QString indexedAt = rowText(paperRow(first.id), QStringLiteral("date_indexed")).value();
    const QDateTime coverTime = QFileInfo(first.coverPath).lastModified();
    // Drops the calls of the first indexing, so that whatever is recorded later comes from the
    // repeats.
    mirror.clear();

    // The stored time has whole seconds, so the pause must exceed one second for a rewrite to
    // change it.
    QThread::msleep(1100); // a rewrite would show in the stored time
    EXPECT_EQ(indexer.indexFile(path), first);
    EXPECT_EQ(rowText(paperRow(first.id), QStringLiteral("date_indexed")), indexedAt);
    EXPECT_EQ(QFileInfo(first.coverPath).lastModified(), coverTime);
    EXPECT_EQ(coverFiles().size(), 1);
    EXPECT_TRUE(mirror.calls().isEmpty());

    // The same bytes elsewhere while the first file exists: the stored paper, unchanged.
    const QString copy = folder.scratch() + QStringLiteral("/in/copy.pdf");
    ASSERT_TRUE(QFile::copy(path, copy));
    // Equality includes the file path: the result names the original file, not the copy that was
    // passed in.
    EXPECT_EQ(indexer.indexFile(copy), first);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM papers")), 1);
    EXPECT_TRUE(mirror.calls().isEmpty());
}

TEST_F(PDFIndexerTest, MovedFileKeepsItsPaperAndANewFileAtTheOldPathGetsItsOwn)
{
    const QString oldPath = write(QStringLiteral("a.pdf"), onePage(QStringLiteral("paper a text")));
    const Paper a = indexer.indexFile(oldPath);
    // The tag and the bookmark below are user data that indexing cannot recreate, so losing them
    // would reveal a paper that was replaced instead of moved.
    library.addTag(a.id, QStringLiteral("Favourites"));
    db.execute(QStringLiteral("INSERT INTO bookmarks (id, paper_id, text, page, label, created_at) "
                              "VALUES ('b1', ?, 'text', 1, '', '2024-01-01T00:00:00Z')"),
               {a.id});

    const QString newPath = folder.scratch() + QStringLiteral("/in/moved.pdf");
    ASSERT_TRUE(QFile::rename(oldPath, newPath));
    const Paper moved = indexer.indexFile(newPath);
    // The id was made from the old path and is kept after the move, so from here on it no longer
    // corresponds to the path of its paper.
    EXPECT_EQ(moved.id, a.id);
    EXPECT_EQ(moved.filepath, newPath);
    EXPECT_TRUE(moved.tags.contains(QStringLiteral("Favourites")));

    // A different file at the old path must not replace the moved paper.
    const Paper b = indexer.indexFile(write(QStringLiteral("a.pdf"), onePage(QStringLiteral("paper b other"))));
    // The id that this path would normally give already belongs to the moved paper, so the new one
    // needs another. Reusing it would overwrite the tags, bookmarks and chunks checked below.
    EXPECT_NE(b.id, a.id);
    EXPECT_EQ(b.filepath, oldPath);
    const std::optional<Paper> aAfter = library.fetchPaper(a.id);
    ASSERT_TRUE(aAfter);
    EXPECT_EQ(aAfter->filepath, newPath);
    EXPECT_TRUE(aAfter->tags.contains(QStringLiteral("Favourites")));
    EXPECT_EQ(library.fetchBookmarks(a.id).size(), 1);
    EXPECT_EQ(chunkTexts(a.id), QStringList{QStringLiteral("paper a text")});
    EXPECT_EQ(chunkTexts(b.id), QStringList{QStringLiteral("paper b other")});
    EXPECT_TRUE(QFile::exists(aAfter->coverPath));
    // Cover files are named after the paper id, so a shared id would also have made one cover
    // replace the other.
    EXPECT_NE(aAfter->coverPath, b.coverPath);

    // Re-indexing B's path with new content replaces B, the paper at that path.
    const Paper b2 = indexer.indexFile(write(QStringLiteral("a.pdf"), onePage(QStringLiteral("paper b revised"))));
    // The existing paper is found by its path, since its id is not the one derived from that path.
    // The count of 2 below rules out a third row.
    EXPECT_EQ(b2.id, b.id);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM papers")), 2);
}

TEST_F(PDFIndexerTest, IsbnInTheFirstThousandWordsIsLookedUp)
{
    server.setRoute(QStringLiteral("/api/books"),
                    LoopbackHttpServer::Response::json(R"({"ISBN:0306406152": {"title": "Fetched Title",
                        "authors": [{"name": "A. Author"}, {"name": "B. Author"}], "publish_date": "March 5, 2001",
                        "subjects": [{"name": "Algebraic topology"}]}})"));
    // The ISBN follows word 900 and lies within the first 1000 words. The fetched title then wins
    // over the "A Title" in the PDF, the authors are joined with commas, and 2001 is taken from
    // "March 5, 2001".
    const Paper early = indexer.indexFile(
        write(QStringLiteral("early.pdf"), onePage(wordsText(900) + QStringLiteral(" ISBN 0-306-40615-2"))));
    EXPECT_EQ(early.title, QStringLiteral("Fetched Title"));
    EXPECT_EQ(early.authors, QStringLiteral("A. Author, B. Author"));
    EXPECT_EQ(early.year, 2001);
    EXPECT_EQ(early.tags, QStringList{QStringLiteral("Topology")});
    EXPECT_EQ(server.requests().size(), 1);

    // Here 1000 words precede the ISBN, so it starts at word 1001 and is not seen. The number of
    // requests staying at 1 shows that no lookup was tried.
    const Paper late = indexer.indexFile(
        write(QStringLiteral("late.pdf"), onePage(wordsText(1000) + QStringLiteral(" ISBN 0-306-40615-2"))));
    EXPECT_EQ(late.title, QStringLiteral("A Title"));
    EXPECT_FALSE(late.year);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(PDFIndexerTest, CancellationWritesNoRow)
{
    PdfFixture fixture;
    // 40 pages of 300 words give the indexer enough work for a stop after 2 milliseconds to arrive
    // while it is still busy.
    for (int i = 0; i < 40; ++i)
        fixture.pages.append(FixturePage{wordsText(300)});
    const QString path = write(QStringLiteral("long.pdf"), fixture);

    std::stop_source before;
    // Requested before the call, so the very first check of the token has to end it.
    before.request_stop();
    EXPECT_THROW(indexer.indexFile(path, before.get_token()), Cancelled);

    // Stopped while the pages are read, from another thread.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::stop_source during;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            during.request_stop();
        });
        // A failed EXPECT lets the test go on to the join. Leaving the scope with the thread still
        // joinable would terminate the whole program.
        EXPECT_THROW(indexer.indexFile(path, during.get_token()), Cancelled);
        stopper.join();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM papers")), 0);
    // Chunks are counted as well, because rows without a paper could remain even when the papers
    // table is empty.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM fts_papers")), 0);

    // After the lookup: the server asks to stop while it answers.
    std::stop_source afterLookup;
    server.setRoute(QStringLiteral("/api/books"), LoopbackHttpServer::Response::silent());
    std::thread stopper([&] {
        // Waits until the request has arrived, so the stop cannot come before the lookup has
        // started.
        while (server.requests().isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        afterLookup.request_stop();
    });
    ::testing::internal::CaptureStdout();
    // The capture around this call keeps whatever the interrupted lookup prints out of the test
    // output.
    EXPECT_THROW(indexer.indexFile(write(QStringLiteral("isbn.pdf"), onePage(QStringLiteral("ISBN 0306406152"))),
                                   afterLookup.get_token()),
                 Cancelled);
    ::testing::internal::GetCapturedStdout();
    stopper.join();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM papers")), 0);
}

TEST_F(PDFIndexerTest, ConcurrentFilesNeverInterleaveTheirTransactions)
{
    QStringList paths;
    for (int i = 0; i < 6; ++i) {
        // The word counts differ from 2000 to 2005, so no file has the content of another and none
        // is answered with an already stored paper.
        PdfFixture fixture = onePage(wordsText(2000 + i));
        fixture.title = QStringLiteral("Paper %1").arg(i);
        paths << write(QStringLiteral("p%1.pdf").arg(i), fixture);
    }
    std::mutex mutex;
    QList<std::pair<std::thread::id, QString>> statements;
    // Called on whichever thread runs the statement, hence the lock, and the thread id stored with
    // the text to tell the callers apart.
    db.setStatementObserver([&](const QString &sql, const SqlParams &) {
        std::lock_guard lock(mutex);
        statements.append({std::this_thread::get_id(), sql});
    });

    std::vector<std::future<Paper>> results;
    for (const QString &path : paths)
        results.push_back(std::async(std::launch::async, [&, path] { return indexer.indexFile(path); }));
    for (auto &result : results)
        EXPECT_EQ(result.get().pageCount, 1);
    // Removed before the list is read without the lock, and before the list and mutex that it
    // refers to go out of scope.
    db.setStatementObserver({});

    // Replays the statements in recorded order. A BEGIN makes its thread the owner, and until that
    // thread commits or rolls back, a statement from another thread is an error. Statements
    // outside a transaction may come from any thread.
    std::optional<std::thread::id> owner;
    int transactions = 0;
    for (const auto &[thread, sql] : statements) {
        if (sql == QStringLiteral("BEGIN TRANSACTION")) {
            EXPECT_FALSE(owner) << "a transaction began inside another";
            owner = thread;
            ++transactions;
        } else if (owner) {
            EXPECT_EQ(thread, *owner) << "another caller's statement ran inside a transaction: " << sql.toStdString();
            if (sql == QStringLiteral("COMMIT") || sql == QStringLiteral("ROLLBACK"))
                owner.reset();
        }
    }
    // One transaction per file; without this check the loop would also pass if no transaction had
    // been recorded.
    EXPECT_EQ(transactions, 6);
    // 2000 to 2005 words on one page give chunks from words 1, 641 and 1281, the last with room up
    // to 2048. That makes 3 for each paper and 18 for the six.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM papers WHERE chunk_count = 3")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) AS n FROM fts_papers")), 18);
}
