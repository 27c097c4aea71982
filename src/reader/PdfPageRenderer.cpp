/*
 * Runs a worker thread that opens the PDF, answers a layout request, renders queued page jobs and,
 * while no job waits, reads the remaining page sizes and then the outline. Requests enter through
 * members guarded by m_mutex and wake the worker through m_wake; results gather in guarded lists
 * that a queued call emits on the object's own thread. The layout takes another way: it is stored
 * in m_layout, and the finished promise tells the asker to take it. The document, the prepared
 * page and the size reader stay inside run(), so they need no lock.
 */
#include "reader/PdfPageRenderer.h"

#include "model/Console.h"
#include "model/Error.h"
#include "pdf/Document.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace quarrylume {

namespace {

// A failure is swallowed because run() then renders the page by its index, where the error is
// caught and printed.
std::unique_ptr<pdf::PreparedPage> prepareFirstPage(const pdf::Document *document)
{
    if (!document)
        return nullptr;
    try {
        return document->preparePage(0, pdf::PageBox::Crop);
    } catch (const Error &) {
        return nullptr; // its rendering tells
    }
}

} // namespace

struct PdfPageRenderer::LayoutReading {
    const pdf::Document *document = nullptr; // none: the file is not a readable PDF
    std::unique_ptr<PageSizeReader> sizes;
};

PdfPageRenderer::PdfPageRenderer(const QString &path, std::optional<pdf::FileIdentity> file, QObject *parent)
    : QObject(parent), m_path(path), m_thread([this, path, file] { run(path, file); })
{
}

PdfPageRenderer::~PdfPageRenderer()
{
    {
        // The flag changes under the lock, so the worker cannot test it, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    // Once joined, the worker touches nothing more, so m_layoutWish is read below without the
    // lock.
    m_thread.join();
    if (m_layoutWish) // never answered: the awaiting side still hears the end
        m_layoutWish->finish();
}

QFuture<void> PdfPageRenderer::readLayout()
{
    auto promise = std::make_unique<LayoutPromise>();
    QFuture<void> future = promise->future();
    promise->start();
    {
        std::lock_guard lock(m_mutex);
        m_layoutWish = std::move(promise);
    }
    m_wake.notify_all();
    return future;
}

std::optional<pdf::FileIdentity> PdfPageRenderer::fileIdentity() const
{
    std::lock_guard lock(m_mutex);
    return m_file;
}

std::optional<DocumentLayout> PdfPageRenderer::takeLayout()
{
    std::lock_guard lock(m_mutex);
    // Leaves none behind, so a second call returns nothing.
    return std::exchange(m_layout, std::nullopt);
}

void PdfPageRenderer::render(QList<Job> jobs)
{
    {
        std::lock_guard lock(m_mutex);
        // A page being rendered, or rendered and on its way, is not asked for again.
        jobs.removeIf([this](const Job &job) {
            // Jobs are compared whole: page 3 at a new pixel size or tag is kept even while page 3
            // at the old size is being rendered.
            return job == m_rendering
                || std::any_of(m_results.cbegin(), m_results.cend(), [&](const Result &result) { return result.job == job; });
        });
        m_jobs = std::move(jobs);
    }
    m_wake.notify_all();
}

void PdfPageRenderer::run(const QString &path, const std::optional<pdf::FileIdentity> &file)
{
    // Opened here and destroyed here: the document is this thread's.
    std::unique_ptr<pdf::Document> document = pdf::Document::open(path);
    // An identity that cannot be told counts as a different file here.
    if (document && file && document->fileIdentity() != file) {
        printLine(QStringLiteral("%1 is no longer the file the reader opened; its pages are shown empty.").arg(path));
        document.reset();
    }
    if (document) {
        std::lock_guard lock(m_mutex);
        m_file = document->fileIdentity();
    }
    LayoutReading reading{document.get(), nullptr};
    // The first page is read while the window is being built, so that when the view asks for
    // it only the drawing at the asked size is left.
    std::unique_ptr<pdf::PreparedPage> preparedFirstPage;
    bool reported = false;
    bool layoutLeft = false; // more of the layout to read while idle
    bool firstPageDone = false; // the reading of the rest waits for it, up to FIRST_PAGE_WAIT
    for (;;) {
        std::optional<Job> job;
        std::unique_ptr<LayoutPromise> layout;
        {
            std::unique_lock lock(m_mutex);
            const auto wanted = [this] { return m_stopping || m_layoutWish || !m_jobs.isEmpty(); };
            // With nothing left to read the worker sleeps until it is wanted. With layout left it
            // waits for the first page, and a timeout sets firstPageDone; from then on it does not
            // wait at all and reads a run whenever no job is queued.
            if (!layoutLeft)
                m_wake.wait(lock, wanted);
            else if (!firstPageDone)
                firstPageDone = !m_wake.wait_for(lock, FIRST_PAGE_WAIT, wanted);
            if (m_stopping)
                return;
            // The layout goes before any job; a job queued meanwhile stays in m_jobs for the next
            // turn.
            if (m_layoutWish)
                layout = std::move(m_layoutWish);
            else if (!m_jobs.isEmpty())
                job = m_rendering = m_jobs.takeFirst();
        }
        if (layout) {
            layoutLeft = answerLayout(*layout, reading);
            // Done after the promise has finished, so the asker does not wait for it.
            preparedFirstPage = prepareFirstPage(document.get());
            continue;
        }
        if (!job) { // no page waits to be rendered: read on
            layoutLeft = readMoreLayout(reading);
            continue;
        }
        QImage image;
        if (document) {
            try {
                // Moving it out means the prepared page serves at most the first job, and is freed
                // even if that job is for another page.
                const auto prepared = std::move(preparedFirstPage);
                image = prepared && prepared->pageIndex() == job->pageIndex
                    ? document->renderPage(*prepared, job->pixelSize)
                    : document->renderPage(job->pageIndex, job->pixelSize, pdf::PageBox::Crop);
            } catch (const Error &error) {
                if (!reported)
                    printLine(QStringLiteral("Could not render a page of %1: %2").arg(path, error.description()));
                reported = true;
            }
        }
        firstPageDone = true;
        // m_rendering is cleared and the result added under one lock, so render() finds the job in
        // one place or the other and does not queue it twice.
        std::lock_guard lock(m_mutex);
        m_rendering.reset();
        m_results.append(Result{*job, std::move(image)});
        scheduleDelivery();
    }
}

void PdfPageRenderer::scheduleDelivery()
{
    // The renderer outlives its thread, so the call finds it; one wake-up per batch.
    if (!std::exchange(m_deliveryQueued, true))
        QMetaObject::invokeMethod(this, &PdfPageRenderer::deliverResults, Qt::QueuedConnection);
}

// Returns true while sizes remain to be read. A document of one page is complete at once, outline
// included, and its size reader is dropped.
bool PdfPageRenderer::answerLayout(LayoutPromise &promise, LayoutReading &reading)
{
    if (!reading.document) {
        promise.finish();
        return false;
    }
    reading.sizes = std::make_unique<PageSizeReader>(*reading.document);
    reading.sizes->readNext(FIRST_LAYOUT_PAGES);
    DocumentLayout layout;
    layout.pageSizes = reading.sizes->sizesWithEstimates();
    layout.complete = reading.sizes->atEnd();
    layout.file = reading.document->fileIdentity();
    if (layout.complete) {
        layout.outline = DocumentLayout::readOutline(*reading.document);
        reading.sizes.reset();
    }
    const bool more = !layout.complete;
    {
        std::lock_guard lock(m_mutex);
        m_layout = std::move(layout);
    }
    // Finished after m_layout is set, since the asker calls takeLayout() on this signal.
    promise.finish();
    return more;
}

// Does one step per call so that jobs can get in between. With 130 pages, of which the first
// answer covered page 0, the runs start at 1, 65 and 129; the next call reads the outline and
// returns false.
bool PdfPageRenderer::readMoreLayout(LayoutReading &reading)
{
    if (!reading.sizes)
        return false;
    // Queued after the layout's answer, so they reach the receiver after the answer has.
    if (!reading.sizes->atEnd()) {
        const int first = reading.sizes->pagesRead();
        QList<QSizeF> sizes = reading.sizes->readNext(LAYOUT_RUN_PAGES);
        std::lock_guard lock(m_mutex);
        m_sizeRuns.append(SizeRun{first, std::move(sizes)});
        scheduleDelivery();
        return true;
    }
    QList<OutlineElement> outline = DocumentLayout::readOutline(*reading.document);
    reading.sizes.reset();
    std::lock_guard lock(m_mutex);
    m_outline = std::move(outline);
    scheduleDelivery();
    return false;
}

void PdfPageRenderer::deliverResults()
{
    QList<Result> results;
    QList<SizeRun> sizeRuns;
    std::optional<QList<OutlineElement>> outline;
    {
        std::lock_guard lock(m_mutex);
        results.swap(m_results);
        sizeRuns.swap(m_sizeRuns);
        outline.swap(m_outline);
        // Cleared together with the swaps: whatever the worker adds afterwards queues a new
        // delivery.
        m_deliveryQueued = false;
    }
    // Emitted without the lock, because a receiver may call render(), which locks the same
    // non-recursive mutex.
    for (const Result &result : std::as_const(results))
        Q_EMIT rendered(result.job.pageIndex, result.job.tag, result.image, result.job.pixelSize);
    for (const SizeRun &run : std::as_const(sizeRuns))
        Q_EMIT pageSizesRead(run.firstPage, run.sizes);
    if (outline)
        Q_EMIT outlineRead(*outline);
}

} // namespace quarrylume
