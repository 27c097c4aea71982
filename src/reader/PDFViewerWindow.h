#pragma once

#include "reader/PDFOpenRequest.h"
#include "reader/ReaderServices.h"

#include <QCoroTask>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <optional>

class QAction;
class QDialog;
class QLabel;
class QLineEdit;

namespace quarrylume {

class PDFReaderPane;
class PDFViewerController;

// One reader window, for one request that never changes: the reader pane, a toolbar with
// history, the page field, zoom and "Bookmark Selection", and the window's place in the
// reading session while it is open.
class PDFViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString INSERT_BOOKMARK_SQL = QStringLiteral(
        "INSERT INTO bookmarks (id, paper_id, text, page, label, created_at) VALUES (?, ?, ?, ?, ?, ?)");

    explicit PDFViewerWindow(PDFOpenRequest request, ReaderServices services = ReaderServices::shared(),
                             QWidget *parent = nullptr);
    ~PDFViewerWindow() override;

    const PDFOpenRequest &request() const { return m_request; }
    PDFViewerController &controller() const { return *m_controller; }
    PDFReaderPane *pane() const { return m_pane; }

    // The toolbar's parts, for tests and the menus.
    QAction *backAction() const { return m_back; }
    QAction *forwardAction() const { return m_forward; }
    QAction *zoomOutAction() const { return m_zoomOut; }
    QAction *actualSizeAction() const { return m_actualSize; }
    QAction *zoomInAction() const { return m_zoomIn; }
    QAction *bookmarkAction() const { return m_bookmark; }
    QLineEdit *pageField() const { return m_pageField; }
    QLabel *pageCountLabel() const { return m_pageCountLabel; }

    // The page field's text as a whole decimal number: an optional sign and digits, within 64 bits.
    static std::optional<qint64> parsePageInput(QStringView text);
    // Room for the digits of the page count: 9 per digit, at least one, and 4 more.
    static int pageFieldWidth(qint64 pageCount);

    // The label typed into the bookmark dialog, kept between openings.
    const QString &bookmarkLabel() const { return m_bookmarkLabel; }
    // The bookmark dialog while it is open; null otherwise.
    QDialog *bookmarkDialog() const { return m_bookmarkDialog; }

    void showBookmarkDialog();
    void submitPageInput();
    // Stores the selected passage as a bookmark of the window's paper (nothing without paper,
    // selection or document).
    void saveBookmark();

Q_SIGNALS:
    // A bookmark insert ended (stored or failed).
    void bookmarkSaveFinished(bool stored);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolBar();
    void syncPageInput();
    void updatePageCount();
    void handleAppear();
    void handleDisappear();
    QCoro::Task<> insertBookmark(QString paperId, QString text, qint64 page, QString label);

    const PDFOpenRequest m_request;
    ReaderServices m_services;
    PDFViewerController *m_controller;
    PDFReaderPane *m_pane = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_zoomOut = nullptr;
    QAction *m_actualSize = nullptr;
    QAction *m_zoomIn = nullptr;
    QAction *m_bookmark = nullptr;
    QLineEdit *m_pageField = nullptr;
    QLabel *m_pageCountLabel = nullptr;
    QString m_bookmarkLabel;
    QPointer<QDialog> m_bookmarkDialog;
    bool m_appeared = false;
    bool m_disappeared = false;
};

} // namespace quarrylume
