#include "reader/PdfPageRenderer.h"

#include "model/Console.h"
#include "model/Error.h"
#include "pdf/Document.h"

#include <QMetaObject>

namespace quarrylume {

PdfPageRenderer::PdfPageRenderer(const QString &path, QObject *parent)
    : QObject(parent), m_thread([this, path] { run(path); })
{
}

PdfPageRenderer::~PdfPageRenderer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void PdfPageRenderer::render(QList<Job> jobs)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs = std::move(jobs);
    }
    m_wake.notify_all();
}

void PdfPageRenderer::run(const QString &path)
{
    // Opened here and destroyed here: the document is this thread's.
    const std::unique_ptr<pdf::Document> document = pdf::Document::open(path);
    bool reported = false;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.isEmpty(); });
            if (m_stopping)
                return;
            job = m_jobs.takeFirst();
        }
        QImage image;
        if (document) {
            try {
                image = document->renderPage(job.pageIndex, job.pixelSize, pdf::PageBox::Crop);
            } catch (const Error &error) {
                if (!reported)
                    printLine(QStringLiteral("Could not render a page of %1: %2").arg(path, error.description()));
                reported = true;
            }
        }
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            first = m_results.isEmpty();
            m_results.append(Result{job, std::move(image)});
        }
        // The renderer outlives this thread, so the call finds it; one wake-up per batch.
        if (first)
            QMetaObject::invokeMethod(this, &PdfPageRenderer::deliverResults, Qt::QueuedConnection);
    }
}

void PdfPageRenderer::deliverResults()
{
    QList<Result> results;
    {
        std::lock_guard lock(m_mutex);
        results.swap(m_results);
    }
    for (const Result &result : std::as_const(results))
        Q_EMIT rendered(result.job.pageIndex, result.job.tag, result.image);
}

} // namespace quarrylume
