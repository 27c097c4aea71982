#include "reader/PDFKitView.h"

#include "model/Console.h"
#include "model/Error.h"
#include "model/OffThread.h"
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

QThreadPool &PDFKitView::openingPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setObjectName(QStringLiteral("Quarrylume document opening"));
        pool.setMaxThreadCount(OPENING_THREADS);
        return true;
    }();
    (void)configured;
    return pool;
}

PDFKitView::OpenedCopy PDFKitView::openCopy(const QString &path, const std::optional<pdf::FileIdentity> &rendererFile)
{
    OpenedCopy copy;
    std::unique_ptr<pdf::Document> document = pdf::Document::openForHandOver(path);
    // One book per window: when the file is not the one the renderer read, this copy's
    // layout replaces the renderer's, read here rather than on the GUI thread.
    if (document && (!rendererFile || document->fileIdentity() != rendererFile))
        copy.layout = DocumentLayout::read(*document);
    copy.document = std::move(document);
    return copy;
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
    m_aheadRenderer = std::make_unique<PdfPageRenderer>(path);
    m_layoutReading = m_aheadRenderer->readLayout();
    QFuture<void> reading = m_layoutReading;
    co_await reading;
    if (!self)
        co_return;
    showPagesAhead();
    PdfView *view = m_controller.pdfView();
    std::shared_ptr<pdf::Document> document;
    std::optional<DocumentLayout> ownLayout;
    if (m_layoutAhead) {
        // Opening the GUI thread's copy and handing it over would hold up the first page's
        // delivery and paint, so they wait until it is on screen.
        QCoro::Task<> firstPage = firstPageDrawn();
        co_await firstPage;
        if (!self)
            co_return;
        // Opened on a worker with a context of its own, then taken over here.
        const auto opening = runOffThread(openingPool(), [path, file = m_layoutAhead->file] { return openCopy(path, file); });
        Outcome<OpenedCopy> opened = co_await opening;
        if (!self)
            co_return;
        disconnect(m_sizesRead);
        disconnect(m_outlineRead);
        try {
            if (!opened.succeeded())
                throw opened.error();
            OpenedCopy copy = opened.takeValue();
            ownLayout = std::move(copy.layout);
            if (copy.document)
                copy.document->takeOver();
            document = std::move(copy.document);
        } catch (const Error &error) {
            printLine(QStringLiteral("Could not open %1: %2").arg(path, error.description()));
        }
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
    DocumentLayout layout = *std::exchange(m_layoutAhead, std::nullopt);
    m_controller.setDocument(std::move(document), ownLayout ? std::move(*ownLayout) : std::move(layout));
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

void PDFKitView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The view has its size now, before the window is first painted: the first page is asked
    // for at once when the renderer has answered already.
    if (m_layoutReading.isFinished())
        showPagesAhead();
}

void PDFKitView::showPagesAhead()
{
    if (!m_aheadRenderer)
        return;
    std::unique_ptr<PdfPageRenderer> renderer = std::move(m_aheadRenderer);
    m_layoutAhead = renderer->takeLayout();
    if (!m_layoutAhead)
        return;
    PdfPageRenderer *drawing = renderer.get();
    m_firstPageDelivered = false;
    connect(drawing, &PdfPageRenderer::rendered, this, [this] { m_firstPageDelivered = true; },
            Qt::SingleShotConnection);
    // What the renderer reads of the layout until the document is handed over goes into the
    // layout handed over.
    m_sizesRead = connect(drawing, &PdfPageRenderer::pageSizesRead, this, [this](int firstPage, const QList<QSizeF> &sizes) {
        m_layoutAhead->replaceSizes(firstPage, sizes);
    });
    m_outlineRead = connect(drawing, &PdfPageRenderer::outlineRead, this, [this](const QList<OutlineElement> &outline) {
        m_layoutAhead->outline = outline;
        m_layoutAhead->complete = true;
    });
    m_controller.pdfView()->showPagesAhead(m_layoutAhead->pageSizes, std::move(renderer));
}

QCoro::Task<> PDFKitView::firstPageDrawn()
{
    // A turn after the first page's delivery, so that it is painted first; at the latest
    // after FIRST_PAGE_WAIT (the renderer may go meanwhile).
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(m_firstPageDelivered ? std::chrono::milliseconds(0) : FIRST_PAGE_WAIT);
    if (PdfPageRenderer *renderer = m_controller.pdfView()->renderer(); renderer && !m_firstPageDelivered)
        connect(renderer, &PdfPageRenderer::rendered, &timer, [&timer] { timer.start(0); }, Qt::SingleShotConnection);
    co_await timer;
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
