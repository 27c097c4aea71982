#pragma once

#include "reader/DocumentLayout.h"
#include "reader/PdfPageRenderer.h"

#include <QCoroTask>
#include <QFuture>
#include <QGridLayout>
#include <QString>
#include <QThreadPool>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

namespace quarrylume {

class PDFViewerController;

// Hosts the controller's page view: configures it, opens the file away from the GUI thread,
// hands the document to the controller and then goes to the target page or the requested
// passage. Widgets added with addOverlay() float over the view's top-left corner.
class PDFKitView : public QWidget {
    Q_OBJECT
public:
    static constexpr int TARGET_DELAY_MS = 50;
    // How long the GUI thread's own open of the file waits for the first page to be drawn.
    static constexpr std::chrono::milliseconds FIRST_PAGE_WAIT{250};
    static constexpr int OPENING_THREADS = 2;

    // The threads that open the GUI thread's copies of documents: apart from the service
    // calls' pool, so that an open never waits for a search, nor a search for an open.
    static QThreadPool &openingPool();

    PDFKitView(PDFViewerController &controller, QString path, std::optional<qint64> targetPage,
               QWidget *parent = nullptr);

    void addOverlay(QWidget *widget, int inset);
    // Whether the document load has ended, whatever its result: a document is shown at its
    // target, with its outline.
    bool hasFinishedLoading() const { return m_loaded; }

Q_SIGNALS:
    // The document load ended, whatever its result.
    void loadFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The GUI thread's copy of the file, opened away from it.
    struct OpenedCopy {
        std::shared_ptr<pdf::Document> document; // none: not a readable PDF
        // Its own layout, when it is not the file the renderer read (replaced meanwhile).
        std::optional<DocumentLayout> layout;
    };
    static OpenedCopy openCopy(const QString &path, const std::optional<pdf::FileIdentity> &rendererFile);

    QCoro::Task<> loadDocument(QString path, std::optional<qint64> targetPage);
    // Hands the renderer and the first part of its layout to the view once it has answered.
    void showPagesAhead();
    QCoro::Task<> firstPageDrawn();
    void finishLoading();
    void finishWhenBothDone();

    PDFViewerController &m_controller;
    QGridLayout *m_layout;
    bool m_loaded = false;
    bool m_stepsDone = false;
    QMetaObject::Connection m_outlineAwaited; // connected while the outline is to come
    // Until the view shows its pages: the renderer reading the layout.
    std::unique_ptr<PdfPageRenderer> m_aheadRenderer;
    QFuture<void> m_layoutReading;
    // From then until the document is handed over: the layout read so far.
    std::optional<DocumentLayout> m_layoutAhead;
    QMetaObject::Connection m_sizesRead;
    QMetaObject::Connection m_outlineRead;
    bool m_firstPageDelivered = false;
};

} // namespace quarrylume
