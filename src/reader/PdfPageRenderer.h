#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quarrylume {

// Renders pages of one PDF file on a thread of its own, which opens its own document of the
// file (a document belongs to the thread that opened it). Only the latest wishes are kept:
// each render() call replaces the jobs not yet started. Results arrive on the owner's thread.
class PdfPageRenderer : public QObject {
    Q_OBJECT
public:
    struct Job {
        int pageIndex = 0;
        QSize pixelSize; // the page is rendered as large as fits into this
        quint64 tag = 0; // handed back with the image, e.g. to tell scales apart
        bool operator==(const Job &) const = default;
    };

    explicit PdfPageRenderer(const QString &path, QObject *parent = nullptr);
    ~PdfPageRenderer() override; // waits for the page being rendered

    void render(QList<Job> jobs);

Q_SIGNALS:
    // Also for a page that could not be rendered (a null image), so it is not asked again and again.
    void rendered(int pageIndex, quint64 tag, QImage image);

private:
    struct Result {
        Job job;
        QImage image;
    };
    void run(const QString &path);
    void deliverResults();

    // Jobs and results cross threads only under this lock, so the hand-over is plain to see.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QList<Job> m_jobs;
    QList<Result> m_results;
    bool m_stopping = false;
    std::thread m_thread; // last: starts after the members it uses exist
};

} // namespace quarrylume
