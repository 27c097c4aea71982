// quarrylume-reader-open FILE [--repeat N]: how soon a reader window on FILE
// shows its first page ("first_page_ms": from the window's open request until
// the paint that draws the first visible page with its rendered pixels), and what
// handing a document to a reader costs the GUI thread, step by step, in two
// ways: with the page sizes and outline read on the GUI thread
// ("gui_reads_layout", as a plain setDocument does) and with them read on a
// worker and handed over ("worker_reads_layout", as the reader window does).
// Prints one JSON object; each figure is the median of the runs, in
// milliseconds. "pages" is the page count the file claims, "readable_pages"
// the pages its page tree can give. The widgets are shown offscreen.

#include "model/ApplicationSettings.h"
#include "model/Error.h"
#include "pdf/Document.h"
#include "reader/DocumentLayout.h"
#include "reader/PDFKitView.h"
#include "reader/PDFOpenRequest.h"
#include "reader/PDFReaderPane.h"
#include "reader/PDFViewerController.h"
#include "reader/PDFViewerWindow.h"
#include "reader/PdfThumbnailView.h"
#include "reader/PdfView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace quarrylume;

namespace {

using Steps = std::map<std::string, double>;

double msOf(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

int countItems(const QList<OutlineElement> &elements)
{
    int count = 0;
    for (const OutlineElement &element : elements)
        count += 1 + (element.children ? countItems(*element.children) : 0);
    return count;
}

// One reader's widgets: the controller's page view and a thumbnail list following it
// (destroyed before the window, which deletes the page view it holds).
struct ReaderWidgets {
    PDFViewerController controller;
    QWidget window;
    PdfThumbnailView thumbnails;

    ReaderWidgets()
    {
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(&thumbnails);
        layout->addWidget(controller.pdfView(), 1);
        thumbnails.setPdfView(controller.pdfView());
        window.resize(1200, 900);
        window.show();
        QApplication::processEvents();
    }
};

Steps runOnce(const QString &path, bool workerReadsLayout, int &outlineItems)
{
    ReaderWidgets reader;
    Steps steps;
    DocumentLayout layout;
    if (workerReadsLayout) {
        steps["worker_ms"] = msOf([&] {
            QThread *worker = QThread::create([&] {
                if (const auto document = pdf::Document::open(path))
                    layout = DocumentLayout::read(*document);
            });
            worker->start();
            worker->wait();
            delete worker;
        });
    }
    std::shared_ptr<pdf::Document> document;
    steps["open_ms"] = msOf([&] { document = pdf::Document::open(path); });
    if (!document)
        throw Error(QStringLiteral("Bench"), 1, QStringLiteral("cannot open ") + path);
    steps["set_document_ms"] = msOf([&] {
        if (workerReadsLayout)
            reader.controller.setDocument(std::move(document), std::move(layout));
        else
            reader.controller.setDocument(std::move(document));
    });
    // The outline, the page count and the thumbnail layout follow on the next turns.
    steps["next_turns_ms"] = msOf([] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    });
    double gui = 0;
    for (const auto &[name, ms] : steps)
        if (name != "worker_ms")
            gui += ms;
    steps["gui_total_ms"] = gui;
    outlineItems = countItems(reader.controller.outline());
    return steps;
}

// Rounded to a tenth; `values` is not empty.
double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return std::round(values[values.size() / 2] * 10) / 10;
}

// Tells when the page view starts the paint that draws its current page with the renderer's
// pixels, on `clock`.
class FirstPageWatch : public QObject {
public:
    FirstPageWatch(PdfView &view, const QElapsedTimer &clock) : m_view(view), m_clock(clock)
    {
        view.viewport()->installEventFilter(this);
    }
    std::optional<double> paintedMs() const { return m_paintedMs; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_paintedMs) {
            const std::optional<int> page = m_view.currentPageIndex();
            if (page && m_view.hasRenderedPage(*page))
                m_paintedMs = double(m_clock.nsecsElapsed()) / 1e6;
        }
        return false;
    }

private:
    PdfView &m_view;
    const QElapsedTimer &m_clock;
    std::optional<double> m_paintedMs;
};

// From the window's construction for its request until its first visible page is painted
// rendered; none when that does not happen within a minute (a first page that cannot be read).
std::optional<double> firstPageMs(const QString &path)
{
    constexpr qint64 GIVE_UP_MS = 60'000;
    QElapsedTimer timer;
    timer.start();
    auto *window = new PDFViewerWindow(PDFOpenRequest::make(QUrl::fromLocalFile(path)));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    FirstPageWatch watch(*window->controller().pdfView(), timer);
    QTimer tick; // wakes the wait below where nothing else happens (a page that is never drawn)
    tick.start(50);
    window->show();
    while (!watch.paintedMs() && timer.elapsed() < GIVE_UP_MS)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const std::optional<double> ms = watch.paintedMs();
    while (!window->pane()->documentHost()->hasFinishedLoading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    delete window;
    QApplication::processEvents();
    return ms;
}

nlohmann::ordered_json medians(const std::vector<Steps> &runs)
{
    nlohmann::ordered_json result;
    for (const char *name : {"worker_ms", "open_ms", "set_document_ms", "next_turns_ms", "gui_total_ms"}) {
        std::vector<double> values;
        for (const Steps &run : runs)
            if (const auto found = run.find(name); found != run.end())
                values.push_back(found->second);
        if (values.empty())
            continue;
        result[name] = medianOf(std::move(values));
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quarrylume-reader-open FILE [--repeat N]\n");
        return 2;
    }
    const QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    identifyApplication();
    const QString path = QString::fromLocal8Bit(argv[1]);
    int repeat = 3;
    if (argc >= 4 && QByteArray(argv[2]) == "--repeat")
        repeat = std::max(1, QByteArray(argv[3]).toInt());

    try {
        ReaderServices::shared(); // the library database is made once, before any timing
        std::vector<double> firstPages;
        for (int i = 0; i < repeat; ++i) {
            if (const std::optional<double> ms = firstPageMs(path))
                firstPages.push_back(*ms);
        }
        int outlineItems = 0;
        std::vector<Steps> gui, worker;
        for (int i = 0; i < repeat; ++i) {
            gui.push_back(runOnce(path, false, outlineItems));
            worker.push_back(runOnce(path, true, outlineItems));
        }
        int pages = 0;
        int readablePages = 0;
        if (const auto document = pdf::Document::open(path)) {
            PageSizeReader reader(*document);
            reader.readNext(reader.pageCount());
            pages = reader.pageCount();
            readablePages = pages - int(reader.unreadablePages().size());
        }
        nlohmann::ordered_json firstPage = nullptr;
        if (!firstPages.empty())
            firstPage = medianOf(std::move(firstPages));
        nlohmann::ordered_json result = {
            {"mode", "reader-open"},
            {"file", path.toStdString()},
            {"pages", pages},
            {"readable_pages", readablePages},
            {"outline_items", outlineItems},
            {"runs", repeat},
            {"first_page_ms", firstPage},
            {"gui_reads_layout", medians(gui)},
            {"worker_reads_layout", medians(worker)},
        };
        std::printf("%s\n", result.dump().c_str());
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.fullDescription()));
        return 1;
    }
    return 0;
}
