// The bare engine on the same files as an import: per file a content hash,
// opening, every page's text and the cover rendered and encoded in memory;
// nothing is chunked, tagged, looked up or stored.
#include "FileDigest.h"
#include "JsonText.h"
#include "LatencyStats.h"
#include "Modes.h"
#include "PdfFiles.h"
#include "RunFigures.h"

#include "model/Error.h"
#include "pdf/Document.h"

#include <QBuffer>
#include <QImageWriter>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace quarrylume::bench {

namespace {

// Fixed number of worker threads, also reported in the figures.
constexpr int THREADS = 6;
const QSize COVER_SIZE(300, 400);

struct FileWork {
    qint64 pages = 0;
    qint64 coverBytes = 0;
};

qint64 encodedJpegSize(const QImage &image)
{
    // A page that could not be rendered counts as 0 bytes, as does an image that fails to encode;
    // neither makes the file fail.
    if (image.isNull())
        return 0;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    return writer.write(image) ? bytes.size() : 0;
}

FileWork processFile(const QString &path)
{
    // The digest is dropped, since only the work of computing it matters here; the page text below
    // is dropped for the same reason.
    bareFileDigest(path);
    const std::unique_ptr<pdf::Document> document = pdf::Document::open(path);
    if (!document)
        throw Error(QStringLiteral("Bench"), 1, QStringLiteral("Failed to load PDF"));
    FileWork work;
    work.pages = document->pageCount();
    // Page 0 exists only if the document has pages, so an empty one gets no cover and still counts
    // as processed.
    if (work.pages > 0)
        work.coverBytes = encodedJpegSize(document->renderPage(0, COVER_SIZE));
    for (int page = 0; page < document->pageCount(); ++page)
        document->pageText(page);
    return work;
}

} // namespace

nlohmann::ordered_json runLimitMode(const BenchArguments &arguments)
{
    if (arguments.positional.size() != 1)
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("limit needs exactly one DIR"));
    const QStringList files = findPdfFiles(arguments.positional.first());

    RunFigures figures;
    figures.files = files.size();
    figures.inputBytes = totalBytes(files);
    figures.threads = THREADS;

    // Shared by the workers: each next++ claims a different index, so no file is processed twice
    // and a quick thread simply takes more files. With two files, two claims get 0 and 1, and
    // every later claim is past the end and stops its worker.
    std::atomic<qsizetype> next = 0;
    std::mutex mutex; // guards figures
    const Clock::time_point start = Clock::now();
    {
        // Leaving this block joins the threads, so the time taken below covers all the work, and
        // figures can then be read without the lock.
        std::vector<std::jthread> workers;
        for (int i = 0; i < THREADS; ++i) {
            workers.emplace_back([&] {
                for (qsizetype index = next++; index < files.size(); index = next++) {
                    try {
                        const FileWork work = processFile(files[index]);
                        // Locked only after the file is done, so that the threads wait for each
                        // other just while adding up.
                        const std::lock_guard lock(mutex);
                        ++figures.indexed;
                        figures.pages += work.pages;
                        figures.coversBytes += work.coverBytes;
                    } catch (const Error &error) {
                        const std::lock_guard lock(mutex);
                        // A file that fails is listed with its message, and the worker goes on to
                        // the next one.
                        figures.errors.append({files[index], error.description()});
                    }
                }
            });
        }
    }
    figures.seconds = secondsSince(start);

    nlohmann::ordered_json result = {{"mode", "limit"}, {"dir", utf8(arguments.positional.first())}};
    // Adds the figures after mode and dir, since the ordered JSON object keeps insertion order.
    result.update(figures.toJson());
    return result;
}

} // namespace quarrylume::bench
