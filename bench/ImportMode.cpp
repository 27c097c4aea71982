// The import pipeline on every PDF under a folder: the real indexer over the
// real store and the desktop search-index back end, at most six files in
// flight on a thread pool, with the book lookup refused at once on loopback.
#include "BenchEnvironment.h"
#include "JsonText.h"
#include "LatencyStats.h"
#include "LibraryFigures.h"
#include "Modes.h"
#include "PdfFiles.h"
#include "RunFigures.h"
#include "TransactionTally.h"

#include "indexing/PDFIndexer.h"
#include "library/WorkerPools.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/DesktopSearchIndex.h"
#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"

#include <QFileInfo>
#include <QThreadPool>

#include <mutex>
#include <stop_token>

namespace quarrylume::bench {

namespace {

// What the import keeps of each file: indexed, or failed with its message.
class ImportOutcome {
public:
    void indexed(qint64 pages)
    {
        const std::lock_guard lock(m_mutex);
        ++m_indexed;
        m_pages += pages;
    }
    void failed(const QString &path, const QString &message)
    {
        const std::lock_guard lock(m_mutex);
        m_errors.append({path, message});
    }
    void addTo(RunFigures &figures) const
    {
        const std::lock_guard lock(m_mutex);
        figures.indexed = m_indexed;
        figures.pages = m_pages;
        figures.errors = m_errors;
    }

private:
    mutable std::mutex m_mutex;
    qint64 m_indexed = 0;
    qint64 m_pages = 0;
    QList<FileError> m_errors;
};

void indexOne(const PDFIndexer &indexer, const QString &path, std::stop_token stop, ImportOutcome &outcome)
{
    try {
        outcome.indexed(indexer.indexFile(path, stop).pageCount);
    } catch (const Error &error) {
        outcome.failed(path, error.description());
    } catch (const std::exception &error) { // not the indexer's contract, but must not end the run
        outcome.failed(path, QString::fromUtf8(error.what()));
    }
}

} // namespace

nlohmann::ordered_json runImportMode(const BenchArguments &arguments, const QString &dataHome)
{
    if (arguments.positional.size() != 1)
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("import needs exactly one DIR"));
    const QString folder = applicationFolderIn(dataHome);
    if (QFileInfo::exists(folder + QStringLiteral("/library.db")))
        throw Error(QStringLiteral("Bench"), 4, QStringLiteral("not a fresh data folder: ") + folder);
    const QStringList files = findPdfFiles(arguments.positional.first());
    const QString lookupUrl = pointBookLookupAtClosedPort();

    RunFigures figures;
    figures.files = files.size();
    figures.inputBytes = totalBytes(files);
    figures.threads = WorkerPools::IMPORT_CONCURRENCY;

    DatabaseManager db(folder);
    TransactionTally tally;
    db.setStatementObserver([&tally](const QString &sql, const SqlParams &) { tally.saw(sql); });
    ImportOutcome outcome;
    QString coversFolder;
    Clock::time_point drainStart;
    {
        DesktopSearchIndex mirrorBackend(folder);
        const CoreSpotlightIndexer spotlight(mirrorBackend);
        const NativeLibraryService library(db, spotlight);
        const PDFIndexer indexer(db, library, spotlight, folder);
        coversFolder = indexer.coversFolder();

        const std::stop_source stop; // never requested: the import is not cancelled
        QThreadPool pool;
        pool.setMaxThreadCount(WorkerPools::IMPORT_CONCURRENCY);
        const Clock::time_point start = Clock::now();
        for (const QString &path : files)
            pool.start([&indexer, path, token = stop.get_token(), &outcome] { indexOne(indexer, path, token, outcome); });
        pool.waitForDone();
        figures.seconds = secondsSince(start);
        drainStart = Clock::now();
    } // the mirror's back end finishes its queued writes here; the import does not wait for them
    const double mirrorDrain = secondsSince(drainStart);
    db.setStatementObserver({});

    outcome.addTo(figures);
    const LibraryFigures stored = LibraryFigures::of(db);
    figures.chunks = stored.chunks;
    figures.dbBytes = stored.dbBytes;
    figures.coversBytes = folderBytes(coversFolder);

    nlohmann::ordered_json result = {{"mode", "import"}, {"dir", utf8(arguments.positional.first())}};
    result.update(figures.toJson());
    result["papers"] = stored.papers;
    result["data"] = utf8(dataHome);
    result["write_transactions"] = tally.toJson();
    result["mirror"] = "desktop search index (search-index.db in the data folder)";
    result["mirror_drain_seconds"] = rounded(mirrorDrain);
    result["book_lookup"] = utf8(lookupUrl);
    return result;
}

} // namespace quarrylume::bench
