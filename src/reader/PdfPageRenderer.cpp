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
        // Queued to the owner's thread; dropped by Qt if the renderer is gone by then.
        QMetaObject::invokeMethod(
            this, [this, job, image = std::move(image)] { Q_EMIT rendered(job.pageIndex, job.tag, image); },
            Qt::QueuedConnection);
    }
}

} // namespace quarrylume
