// The import pipeline: choosing, discovery, review and concurrent indexing with
// progress, a remaining-time estimate and cancellation.
#include "library/LibraryViewModel.h"

#include "library/ImportChildren.h"
#include "library/ImportDiscovery.h"
#include "library/TimeEstimate.h"
#include "model/Console.h"
#include "model/Timestamp.h"

#include <QFileInfo>
#include <QCoroFuture>
#include <QPointer>
#include <QSet>

namespace quarrylume {

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The progress of one running import: its counts and the two estimates.
class ImportProgress {
public:
    ImportProgress(qint64 total, Clock::time_point start) : m_total(total), m_start(start), m_previous(start) {}

    qint64 total() const { return m_total; }
    qint64 completed() const { return m_completed; }

    // Counts a result that arrived at `now`; gives the seconds since the
    // previous result (since the start for the first one).
    double count(Clock::time_point now)
    {
        ++m_completed;
        const double interval = secondsBetween(m_previous, now);
        m_previous = now;
        return interval;
    }

    // While files remain to be submitted: the average time per result so far
    // times the results still to come; none before the third result.
    std::optional<QString> submissionEstimate(Clock::time_point now) const
    {
        if (m_completed < 3)
            return std::nullopt;
        return formatTimeEstimate(secondsBetween(m_start, now) / double(m_completed) * double(m_total - m_completed));
    }

    // After the last submission: the smoothed interval between results times
    // the results still to come; "" at the end; none after the first result.
    std::optional<QString> drainEstimate(double interval)
    {
        m_smoothed = m_drainStarted ? 0.9 * m_smoothed + 0.1 * interval : interval;
        m_drainStarted = true;
        if (m_completed >= m_total)
            return QString();
        if (m_completed >= 2)
            return formatTimeEstimate(m_smoothed * double(m_total - m_completed));
        return std::nullopt;
    }

private:
    qint64 m_total;
    Clock::time_point m_start;
    Clock::time_point m_previous;
    qint64 m_completed = 0;
    double m_smoothed = 0;
    bool m_drainStarted = false;
};

enum class Phase { Submission, Drain };

} // namespace

QString LibraryViewModel::formatTimeEstimate(double seconds)
{
    return quarrylume::formatTimeEstimate(seconds);
}

void LibraryViewModel::setImportPicker(std::shared_ptr<ImportPicker> picker)
{
    m_importPicker = std::move(picker);
}

QCoro::Task<> LibraryViewModel::openImportPanel()
{
    const QPointer<LibraryViewModel> self(this);
    const std::shared_ptr<ImportPicker> picker = m_importPicker; // kept while the dialog is open
    if (!picker)
        co_return;
    QCoro::Task<std::optional<QStringList>> choosing = picker->choose();
    const std::optional<QStringList> chosen = co_await choosing;
    if (!self || !chosen)
        co_return;
    // A folder may hold thousands of files: walked off the GUI thread.
    const auto discovering = runOffThread(m_services.pools.imports(),
                                          [paths = *chosen] { return discoverImportFiles(paths); });
    const auto discovered = co_await discovering;
    if (!self || !discovered.succeeded())
        co_return;
    QCoro::Task<> selecting = importSelected(discovered.value().pdfs, discovered.value().forceReview);
    co_await selecting;
}

QCoro::Task<> LibraryViewModel::importSelected(QList<QUrl> files, bool forceReview)
{
    const QPointer<LibraryViewModel> self(this);
    const NativeLibraryService &library = m_services.library;
    const auto listing = onDatabasePool([&library] { return library.fetchAllFilepaths(); });
    const auto listed = co_await listing;
    if (!self)
        co_return;
    QSet<QString> known;
    if (listed.succeeded()) {
        known = listed.value();
    } else {
        for (const Paper &paper : m_papers) // silently: the loaded list is the next best guess
            known.insert(paper.filepath);
    }

    QList<QUrl> fresh;
    for (const QUrl &file : files) {
        if (!known.contains(file.toLocalFile()))
            fresh.append(file);
    }
    if (fresh.isEmpty()) {
        setErrorMessage(QStringLiteral("All selected files (%1) are already in your library.").arg(files.size()));
        co_return;
    }
    if (fresh.size() > 1 || forceReview) {
        setDiscoveredPDFs(sortedByFileName(fresh));
        setShowImportPicker(true);
        co_return;
    }
    startImport({fresh.first().toLocalFile()});
}

void LibraryViewModel::startImport(const QStringList &paths)
{
    // A second import would share the progress fields and could not be cancelled.
    if (paths.isEmpty() || m_isImporting)
        return;
    setIsImporting(true);
    setErrorMessage(std::nullopt);
    setLastImportResult(std::nullopt);
    setImportProgress(0);
    setImportingCount(0);
    setImportingTotal(paths.size());
    setImportStatus(QStringLiteral("Starting import..."));
    setImportTimeEstimate(QString());
    setIsCancellingImport(false);
    m_services.settings.setLastImportDate(currentIsoTimestamp());
    const std::stop_source task;
    m_currentImportTask = task;
    runImport(paths, task.get_token()); // runs on by itself; cancelled through m_currentImportTask
}

void LibraryViewModel::cancelImport()
{
    setIsCancellingImport(true);
    if (m_currentImportTask)
        m_currentImportTask->request_stop();
}

QCoro::Task<> LibraryViewModel::runImport(QStringList paths, std::stop_token stop)
{
    const QPointer<LibraryViewModel> self(this);
    const LibraryServices::Clock now = m_services.now;
    ImportProgress progress(paths.size(), now());
    IndexFilesResponse response;
    ImportChildren children(m_services.pools.imports(), m_services.indexFile, stop);

    const auto handle = [&](const ImportChildren::Result &result, Phase phase) {
        if (result.path) {
            if (result.failure) {
                response.errors.insert(*result.path, *result.failure);
                if (phase == Phase::Drain)
                    printLine(QStringLiteral("❌ PDFIndexer ERROR: [") + *result.path + QStringLiteral("] ")
                              + *result.failure);
            } else {
                response.indexed.append(*result.path);
            }
        }
        const Clock::time_point arrived = now();
        const double interval = progress.count(arrived);
        setImportingCount(progress.completed());
        setImportProgress(double(progress.completed()) / double(progress.total()));
        if (result.path)
            setImportStatus(QStringLiteral("Indexed: ") + QFileInfo(*result.path).fileName());
        const std::optional<QString> estimate =
            phase == Phase::Submission ? progress.submissionEstimate(arrived) : progress.drainEstimate(interval);
        if (estimate)
            setImportTimeEstimate(*estimate);
    };

    for (const QString &path : paths) {
        if (stop.stop_requested())
            break; // running tasks see the same token
        if (children.pending() >= WorkerPools::IMPORT_CONCURRENCY) {
            auto next = children.next();
            const ImportChildren::Result result = co_await next;
            if (!self)
                co_return;
            handle(result, Phase::Submission);
        }
        children.submit(path);
    }
    while (children.pending() > 0) {
        auto next = children.next();
        const ImportChildren::Result result = co_await next;
        if (!self)
            co_return;
        handle(result, Phase::Drain);
    }

    setLastImportResult(response);
    setIsImporting(false);
    setIsCancellingImport(false);
    m_currentImportTask.reset();
    setImportTimeEstimate(QString());
    startRefresh();
}

} // namespace quarrylume
