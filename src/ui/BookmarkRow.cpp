/*
 * Builds and paints one bookmark as a rounded card: an optional label, the clamped passage and a
 * page line on the left, a trash button at the top right. Opening goes through the window opener
 * with a request made from the file path, page and paper id. Deletion is only announced: the trash
 * button and the context menu both emit deleteRequested, and whoever listens does the work.
 */
#include "ui/BookmarkRow.h"

#include "reader/PDFOpenRequest.h"
#include "reader/ThemeIcon.h"
#include "ui/LineClampedLabel.h"
#include "ui/ViewStyle.h"
#include "ui/WindowOpener.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quarrylume {

namespace {

// Label text comes from stored data, so it is fixed to plain text: with Qt's default format, text
// that looks like markup would be rendered as rich text.
QLabel *plainLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace

BookmarkRow::BookmarkRow(const Bookmark &bookmark, const QString &paperId, const QString &filepath,
                         WindowOpener &windows, QWidget *parent)
    : QWidget(parent), m_bookmark(bookmark), m_paperId(paperId), m_filepath(filepath), m_windows(windows),
      m_deleteButton(new QToolButton(this))
{
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    lines->setContentsMargins(0, 0, 0, 0);
    // A bookmark without a label gets no label widget at all, so no empty line or spacing is left
    // above the passage.
    if (!bookmark.label.isEmpty()) {
        QFont medium = viewstyle::caption();
        medium.setWeight(QFont::Medium);
        QLabel *label = plainLabel(bookmark.label, medium, this);
        label->setObjectName(QStringLiteral("bookmarkLabel"));
        lines->addWidget(label);
    }
    auto *passage = new LineClampedLabel(TEXT_LINES, this);
    passage->setObjectName(QStringLiteral("bookmarkText"));
    QFont italic = viewstyle::caption();
    italic.setItalic(true);
    passage->setFont(italic);
    passage->setText(bookmark.text);
    lines->addWidget(passage);
    QLabel *page = plainLabel(tr("Page %1 — double-click to open").arg(QString::number(bookmark.page)),
                              viewstyle::caption2(), this);
    page->setObjectName(QStringLiteral("bookmarkPage"));
    viewstyle::makeSecondary(*page);
    lines->addWidget(page);

    // The member is held as a QAbstractButton; the cast is valid because the constructor's
    // initializer made it as a QToolButton.
    auto *trash = static_cast<QToolButton *>(m_deleteButton);
    trash->setObjectName(QStringLiteral("deleteBookmarkButton"));
    trash->setAutoRaise(true);
    trash->setIcon(themeIcon({QStringLiteral("user-trash-symbolic")}, QStyle::SP_TrashIcon));
    trash->setIconSize(QSize(12, 12));
    trash->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    trash->setAccessibleName(tr("Delete bookmark"));
    connect(trash, &QToolButton::clicked, this, &BookmarkRow::deleteRequested);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    // The text column takes all spare width; the button keeps its own size and stays at the top
    // however tall the text grows.
    row->addLayout(lines, 1);
    row->addWidget(trash, 0, Qt::AlignTop);
}

void BookmarkRow::openInReader()
{
    m_windows.openReader(PDFOpenRequest::make(QUrl::fromLocalFile(m_filepath), m_bookmark.page, m_paperId));
}

void BookmarkRow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Other buttons keep the base class behaviour, so a double right click opens no reader.
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    openInReader();
    event->accept();
}

void BookmarkRow::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu must outlive this method; it deletes itself when it
    // closes, and rows do not collect old menus.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *remove = menu->addAction(themeIcon({QStringLiteral("edit-delete")}, QStyle::SP_TrashIcon),
                                      tr("Delete"));
    connect(remove, &QAction::triggered, this, &BookmarkRow::deleteRequested);
    menu->popup(event->globalPos());
    event->accept();
}

void BookmarkRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The fill is made from the row's own secondary colour at 0.08 opacity, under the child
    // widgets, which paint after their parent.
    painter.setBrush(viewstyle::secondary(*this, 0.08));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

} // namespace quarrylume
