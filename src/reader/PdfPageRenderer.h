#pragma once

#include "reader/DocumentLayout.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quarrylume {

// Renders pages of one PDF file on a thread of its own, which opens its own document of the
// file (a document belongs to the thread that opened it). Only the latest wishes are kept:
// each render() call replaces the jobs not yet started (a page being rendered, or rendered
// and not yet delivered, is not rendered again). Results arrive on the owner's thread.
//
// The same thread can read the file's layout, so opening a reader costs one open of the file
// besides the GUI thread's, and page 1 is drawn without waiting for every page's size.
class PdfPageRenderer : public QObject {
    Q_OBJECT
public:
    struct Job {
        int pageIndex = 0;
        QSize pixelSize; // the page is rendered as large as fits into this
        quint64 tag = 0; // handed back with the image, e.g. to tell scales apart
        bool operator==(const Job &) const = default;
    };

    // Pages whose sizes the first answer of readLayout() holds; the rest follow in runs of
    // LAYOUT_RUN_PAGES, each read while no page waits to be rendered, from the first page's
    // rendering on.
    static constexpr int FIRST_LAYOUT_PAGES = 1;
    static constexpr int LAYOUT_RUN_PAGES = 64;
    // The first page asked for is rendered before the rest of the layout is read, unless no
    // page is asked for that long.
    static constexpr std::chrono::milliseconds FIRST_PAGE_WAIT{100};

    // With `file`, the renderer draws that file only: when the path has become another file
    // meanwhile, every page is drawn empty (a null image).
    explicit PdfPageRenderer(const QString &path, std::optional<pdf::FileIdentity> file = std::nullopt,
                             QObject *parent = nullptr);
    ~PdfPageRenderer() override; // waits for the page being rendered

    // Asks for the layout of the renderer's document, read on its thread before any page is
    // rendered; the future finishes when takeLayout() has it. Once per renderer.
    QFuture<void> readLayout();
    // None when the file is not a readable PDF (or the renderer went first). Of a longer
    // document it holds the first pages' sizes, estimates for the others (`complete` false)
    // and no outline; pageSizesRead() then brings the others' sizes and outlineRead() the
    // outline.
    std::optional<DocumentLayout> takeLayout();

    void render(QList<Job> jobs);
    const QString &path() const { return m_path; }
    // The file the renderer's document was read from; none before it is open, for a file that
    // is not a readable PDF, or when it could not be told.
    std::optional<pdf::FileIdentity> fileIdentity() const;

Q_SIGNALS:
    // Also for a page that could not be rendered (a null image), so it is not asked again and
    // again. `asked` is the job's pixel size, which tells an image for an older page size.
    void rendered(int pageIndex, quint64 tag, QImage image, QSize asked);
    // The sizes of the pages from `firstPage` on, replacing their estimates.
    void pageSizesRead(int firstPage, QList<QSizeF> sizes);
    void outlineRead(QList<OutlineElement> outline);

private:
    struct Result {
        Job job;
        QImage image;
    };
    struct SizeRun {
        int firstPage;
        QList<QSizeF> sizes;
    };
    using LayoutPromise = QPromise<void>;
    void run(const QString &path, const std::optional<pdf::FileIdentity> &file);
    // Queues a delivery when none is queued yet; call with the lock held.
    void scheduleDelivery();
    void deliverResults();
    // The thread's reading of the layout, which belongs to it; each step returns whether
    // anything is left to read.
    struct LayoutReading;
    bool answerLayout(LayoutPromise &promise, LayoutReading &reading);
    bool readMoreLayout(LayoutReading &reading);

    // Jobs, results and the layout cross threads only under this lock, so the hand-over is
    // plain to see (also to the thread sanitizer, which cannot see inside Qt's queues).
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QList<Job> m_jobs;
    std::optional<Job> m_rendering;
    QList<Result> m_results;
    QList<SizeRun> m_sizeRuns;
    std::optional<QList<OutlineElement>> m_outline;
    bool m_deliveryQueued = false;
    std::unique_ptr<LayoutPromise> m_layoutWish; // asked for and not yet answered
    std::optional<DocumentLayout> m_layout;     // answered and not yet taken
    bool m_stopping = false;
    std::optional<pdf::FileIdentity> m_file; // of the document opened
    const QString m_path;
    std::thread m_thread; // last: starts after the members it uses exist
};

} // namespace quarrylume
