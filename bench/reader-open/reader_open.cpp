// quarrylume-reader-open FILE [--page N] [--repeat R]: what opening a reader window on
// FILE (at page N) costs and shows. Of each opening: "first_page_ms", from the window's open
// request until the paint that draws the first visible page with its rendered pixels;
// "load_finished_ms", until the document, every page's size and the outline are in (the
// load's end); "longest_gui_stall_ms", the longest gap between two turns of the GUI thread's
// event loop from the window's show until 200 ms after that; then, at the page reached,
// "current_page" (1-based), "scroll_step_ms" (20 scroll steps of 20 px, each with its
// repaint) and "drag_move_ms" (20 mouse moves of a text drag, each with its repaint).
// Then what handing a document to a reader costs the GUI thread, step by step, in two
// ways: with the page sizes and outline read on the GUI thread ("gui_reads_layout", as a
// plain setDocument does) and with them read on a worker and handed over
// ("worker_reads_layout"). Prints one JSON object; each figure is the median of the R runs
// (default 3), in milliseconds. "pages" is the page count the file claims,
// "readable_pages" the pages its page tree can give. The widgets are shown offscreen.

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
#include <QMouseEvent>
#include <QScrollBar>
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

// Rounded to `decimals` places; `values` is not empty.
double medianOf(std::vector<double> values, int decimals = 1)
{
    std::sort(values.begin(), values.end());
    const double unit = std::pow(10.0, decimals);
    return std::round(values[values.size() / 2] * unit) / unit;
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

// The longest time the GUI thread spends between two turns of its event loop while it is
// watched: a timer of no interval fires once per turn.
class StallWatch : public QObject {
public:
    explicit StallWatch(const QElapsedTimer &clock) : m_clock(clock)
    {
        m_turn.setInterval(0);
        connect(&m_turn, &QTimer::timeout, this, [this] { turn(); });
    }
    void start()
    {
        m_last = m_clock.nsecsElapsed();
        m_turn.start();
    }
    void stop()
    {
        turn();
        m_turn.stop();
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    void turn()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    const QElapsedTimer &m_clock;
    QTimer m_turn;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// What one opening of a reader window shows; figures in milliseconds.
struct Opening {
    std::optional<double> firstPageMs; // none: not drawn within a minute
    double loadFinishedMs = 0;
    double longestGuiStallMs = 0;
    double scrollStepMs = 0;
    double dragMoveMs = 0;
    int currentPage = 0; // 1-based
};

// Median of `steps` scroll steps of 20 px down, each with its repaint.
double scrollStepMs(PdfView &view, int steps)
{
    std::vector<double> times;
    QScrollBar *bar = view.verticalScrollBar();
    for (int i = 0; i < steps; ++i)
        times.push_back(msOf([&] {
            bar->setValue(bar->value() + 20);
            view.viewport()->repaint();
        }));
    return medianOf(std::move(times), 2);
}

// Median of `moves` mouse moves of a text drag over the current page, each with its repaint.
double dragMoveMs(PdfView &view, int moves)
{
    const std::optional<int> page = view.currentPageIndex();
    if (!page)
        return 0;
    const QRectF rect = view.pageRectInViewport(*page).intersected(QRectF(view.viewport()->rect()));
    const QPointF start = rect.topLeft() + QPointF(rect.width() / 4, rect.height() / 4);
    QWidget *target = view.viewport();
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    std::vector<double> times;
    for (int i = 1; i <= moves; ++i) {
        const QPointF at = start + QPointF(3.0 * i, (i % 2) * rect.height() / 4);
        times.push_back(msOf([&] {
            send(QEvent::MouseMove, at, Qt::LeftButton);
            target->repaint();
        }));
    }
    send(QEvent::MouseButtonRelease, start, Qt::NoButton);
    view.setCurrentSelection(std::nullopt);
    return medianOf(std::move(times), 2);
}

// One reader window on FILE, opened at `page`: from its construction for its request until
// its first visible page is painted rendered and until its load has finished, the longest
// stall of the GUI thread from its show until 200 ms after that, then scrolling and dragging
// at the page reached.
Opening openOnce(const QString &path, std::optional<int> page)
{
    constexpr qint64 GIVE_UP_MS = 60'000;
    constexpr qint64 SETTLE_MS = 200;
    constexpr int STEPS = 20;
    Opening opening;
    QElapsedTimer clock;
    clock.start();
    auto *window = new PDFViewerWindow(PDFOpenRequest::make(QUrl::fromLocalFile(path), page));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    PdfView &view = *window->controller().pdfView();
    FirstPageWatch watch(view, clock);
    PDFKitView *host = window->pane()->documentHost();
    std::optional<qint64> loadedNs;
    QObject::connect(host, &PDFKitView::loadFinished, host, [&] { loadedNs = clock.nsecsElapsed(); });
    StallWatch stalls(clock);
    stalls.start();
    window->show();
    while ((!loadedNs || !watch.paintedMs()) && clock.elapsed() < GIVE_UP_MS)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!loadedNs) {
        delete window;
        throw Error(QStringLiteral("Bench"), 1, QStringLiteral("the load of %1 did not finish").arg(path));
    }
    while (clock.nsecsElapsed() < *loadedNs + SETTLE_MS * 1'000'000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    stalls.stop();
    opening.firstPageMs = watch.paintedMs();
    opening.loadFinishedMs = double(*loadedNs) / 1e6;
    opening.longestGuiStallMs = stalls.longestMs();
    opening.currentPage = window->controller().currentPage();
    opening.scrollStepMs = scrollStepMs(view, STEPS);
    opening.dragMoveMs = dragMoveMs(view, STEPS);
    delete window;
    QApplication::processEvents();
    return opening;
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

// Of the openings' figures, each one's median.
nlohmann::ordered_json openingMedians(const std::vector<Opening> &openings)
{
    std::vector<double> firstPages, loads, stalls, scrolls, drags;
    std::vector<int> pages;
    for (const Opening &opening : openings) {
        if (opening.firstPageMs)
            firstPages.push_back(*opening.firstPageMs);
        loads.push_back(opening.loadFinishedMs);
        stalls.push_back(opening.longestGuiStallMs);
        scrolls.push_back(opening.scrollStepMs);
        drags.push_back(opening.dragMoveMs);
        pages.push_back(opening.currentPage);
    }
    nlohmann::ordered_json firstPage = nullptr;
    if (!firstPages.empty())
        firstPage = medianOf(std::move(firstPages));
    const double longestStall = *std::max_element(stalls.begin(), stalls.end());
    // Every run's page, so a run that ended elsewhere shows.
    const bool samePage = std::all_of(pages.begin(), pages.end(), [&](int page) { return page == pages.front(); });
    return {
        {"first_page_ms", firstPage},
        {"load_finished_ms", medianOf(std::move(loads))},
        {"longest_gui_stall_ms", medianOf(std::move(stalls))},
        {"longest_gui_stall_ms_max", std::round(longestStall * 10) / 10},
        {"scroll_step_ms", medianOf(std::move(scrolls), 2)},
        {"drag_move_ms", medianOf(std::move(drags), 2)},
        {"current_page", samePage ? nlohmann::ordered_json(pages.front()) : nlohmann::ordered_json(pages)},
    };
}

} // namespace

int main(int argc, char **argv)
{
    const auto usage = [] {
        std::fprintf(stderr, "usage: quarrylume-reader-open FILE [--page N] [--repeat R]\n");
        return 2;
    };
    if (argc < 2)
        return usage();
    std::optional<int> page;
    int repeat = 3;
    for (int i = 2; i < argc; i += 2) {
        const QByteArray option(argv[i]);
        if (i + 1 >= argc)
            return usage();
        bool ok = false;
        const int value = QByteArray(argv[i + 1]).toInt(&ok);
        if (!ok || value < 1)
            return usage();
        if (option == "--page")
            page = value;
        else if (option == "--repeat")
            repeat = value;
        else
            return usage();
    }
    const QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    identifyApplication();
    const QString path = QString::fromLocal8Bit(argv[1]);

    try {
        ReaderServices::shared(); // the library database is made once, before any timing
        std::vector<Opening> openings;
        for (int i = 0; i < repeat; ++i)
            openings.push_back(openOnce(path, page));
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
        nlohmann::ordered_json result = {
            {"mode", "reader-open"},
            {"file", path.toStdString()},
            {"pages", pages},
            {"readable_pages", readablePages},
            {"outline_items", outlineItems},
            {"runs", repeat},
            {"page", page ? nlohmann::ordered_json(*page) : nlohmann::ordered_json(nullptr)},
        };
        result.update(openingMedians(openings));
        result["gui_reads_layout"] = medians(gui);
        result["worker_reads_layout"] = medians(worker);
        std::printf("%s\n", result.dump().c_str());
    } catch (const Error &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.fullDescription()));
        return 1;
    }
    return 0;
}
