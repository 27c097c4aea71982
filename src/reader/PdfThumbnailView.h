#pragma once

#include <QHash>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QSize>

#include <memory>

namespace quarrylume {

class PdfPageRenderer;
class PdfThumbnailModel;
class PdfView;

// Page thumbnails of a PdfView's document, following and driving it: clicking a thumbnail
// makes the view go to that page; the current page is highlighted. Thumbnails are rendered
// off the GUI thread, only for the rows in sight.
class PdfThumbnailView : public QListView {
    Q_OBJECT
public:
    explicit PdfThumbnailView(QWidget *parent = nullptr);
    ~PdfThumbnailView() override;

    void setPdfView(PdfView *view); // not owned
    PdfView *pdfView() const;
    void setThumbnailSize(QSize size); // points, e.g. 120 x 160
    QSize thumbnailSize() const;

    // Whether the page's thumbnail has arrived from the renderer.
    bool hasThumbnail(int pageIndex) const;
    // Whether the thumbnails' own document of the file is open (it opens when they are first seen).
    bool hasOpenedDocument() const { return m_renderer != nullptr; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void reload();
    void followCurrentPage();
    void requestVisibleThumbnails();
    // The size a row's thumbnail is rendered at, in device pixels.
    QSize renderPixelSize(int row) const;
    void onThumbnailRendered(int pageIndex, quint64 tag, const QImage &image, QSize asked);

    QPointer<PdfView> m_view;
    PdfThumbnailModel *m_model;
    std::unique_ptr<PdfPageRenderer> m_renderer;
    QSize m_thumbnailSize{120, 160};
    QList<QMetaObject::Connection> m_viewConnections;
};

} // namespace quarrylume
