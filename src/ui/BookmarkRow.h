#pragma once

#include "model/Bookmark.h"

#include <QString>
#include <QWidget>

class QAbstractButton;

namespace quarrylume {

class WindowOpener;

// One bookmark of the shown paper: its label, passage and page. A double
// click opens a reader window at its page; the trash button and the context
// menu's "Delete" ask for its deletion.
class BookmarkRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int TEXT_LINES = 3;

    BookmarkRow(const Bookmark &bookmark, const QString &paperId, const QString &filepath, WindowOpener &windows,
                QWidget *parent = nullptr);

    const Bookmark &bookmark() const { return m_bookmark; }
    QAbstractButton *deleteButton() const { return m_deleteButton; }

    // A new reader window at the bookmark's page, with no search and no highlight.
    void openInReader();

Q_SIGNALS:
    void deleteRequested();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Bookmark m_bookmark;
    QString m_paperId;
    QString m_filepath;
    WindowOpener &m_windows;
    QAbstractButton *m_deleteButton;
};

} // namespace quarrylume
