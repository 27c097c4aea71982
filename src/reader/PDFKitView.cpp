#include "reader/PDFKitView.h"

#include "pdf/Document.h"
#include "reader/PDFViewerController.h"
#include "reader/PdfPageRenderer.h"
#include "reader/PdfView.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace quarrylume {

namespace {

// Ends a turn after `renderer` has delivered its first page, so that the page is painted
// first, or after `longest` (the renderer may go meanwhile).
QCoro::Task<> firstPageDrawn(PdfPageRenderer &renderer, std::chrono::milliseconds longest)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(longest);

    QObject::connect(&renderer, &PdfPageRenderer::rendered, &timer, [&timer] { timer.start(0); },
                     Qt::SingleShotConnection);
    co_await timer;
}

} // namespace

PDFKitView::PDFKitView(PDFViewerController &controller, QString path, std::optional<qint64> targetPage,
                       QWidget *parent)
    : QWidget(parent), m_controller(controller), m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    PdfView *view = controller.pdfView();
    view->setAutoScales(true);
    // Top 8, left 16, bottom 8, right 16.
    view->setPageBreakMargins(QMarginsF(16, 8, 16, 8));
    m_layout->addWidget(view, 0, 0);
    loadDocument(std::move(path), targetPage);
}

void PDFKitView::addOverlay(QWidget *widget, int inset)
{
    auto *holder = new QWidget(this);
    auto *layout = new QGridLayout(holder);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(widget, 0, 0);
    holder->setAttribute(Qt::WA_TranslucentBackground);
    m_layout->addWidget(holder, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    holder->raise();
}

QCoro::Task<> PDFKitView::loadDocument(QString path, std::optional<qint64> targetPage)
{
    const QPointer<PDFKitView> self(this);
    m_controller.documentLoadStarted();
    // The page renderer opens the file first, so a file that is no PDF never costs the GUI
    // thread, and reads the layout from the page tree on its own thread; it then renders
    // the pages from that same document. A document belongs to the thread that opened it, so
    // the GUI thread opens its own for text and selections.
    auto renderer = std::make_unique<PdfPageRenderer>(path);
    auto reading = renderer->readLayout();
    co_await reading;
    if (!self)
        co_return;
    std::optional<DocumentLayout> layout = renderer->takeLayout();
    {
        PdfView *view = m_controller.pdfView();
        std::shared_ptr<pdf::Document> document;
        if (layout) {
            PdfPageRenderer *drawing = renderer.get();
            view->showPagesAhead(layout->pageSizes, std::move(renderer));
            // Opening the GUI thread's copy and handing it over would hold up the first page's
            // delivery and paint, so they wait until it is on screen. What the renderer reads
            // of the layout meanwhile goes into the layout handed over.
            const QMetaObject::Connection sizesRead = connect(
                drawing, &PdfPageRenderer::pageSizesRead, this,
                [&layout](int firstPage, const QList<QSizeF> &sizes) { layout->replaceSizes(firstPage, sizes); });
            const QMetaObject::Connection outlineRead =
                connect(drawing, &PdfPageRenderer::outlineRead, this, [&layout](const QList<OutlineElement> &outline) {
                    layout->outline = outline;
                    layout->complete = true;
                });
            QCoro::Task<> firstPage = firstPageDrawn(*drawing, FIRST_PAGE_WAIT);
            co_await firstPage;
            if (!self)
                co_return;
            disconnect(sizesRead);
            disconnect(outlineRead);
            document = pdf::Document::open(path);
        }
        if (!document) {
            view->setDocument(nullptr);
            m_controller.documentLoadFailed();
            finishLoading();
            co_return;
        }
        // The outline comes a turn later, or once the renderer has read it.
        m_outlineAwaited = connect(&m_controller, &PDFViewerController::outlineChanged, this, [this] {
            disconnect(m_outlineAwaited);
            finishWhenBothDone();
        });
        m_controller.setDocument(std::move(document), std::move(*layout));
    }
    if (!targetPage) {
        finishLoading();
        co_return;
    }

    auto settling = QCoro::sleepFor(std::chrono::milliseconds(TARGET_DELAY_MS));
    co_await settling;
    if (!self)
        co_return;
    QString text;
    if (const auto &request = m_controller.request())
        text = request->highlightText ? *request->highlightText : request->searchText.value_or(QString());
    if (!text.isEmpty()) {
        m_controller.jumpToPassage(text, *targetPage);
    } else {
        PdfView *view = m_controller.pdfView();
        const auto shown = view->document();
        if (shown && *targetPage >= 1 && *targetPage <= shown->pageCount())
            view->goToPage(static_cast<int>(*targetPage - 1));
    }
    finishLoading();
}

void PDFKitView::finishLoading()
{
    m_stepsDone = true;
    finishWhenBothDone();
}

void PDFKitView::finishWhenBothDone()
{
    if (!m_stepsDone || m_outlineAwaited || m_loaded)
        return;
    m_loaded = true;
    Q_EMIT loadFinished();
}

} // namespace quarrylume
