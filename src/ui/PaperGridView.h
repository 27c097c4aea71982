#pragma once

#include <QListView>
#include <QPoint>
#include <QPointer>
#include <QString>

class QPropertyAnimation;

namespace quarrylume {

class CoverCache;
class PaperGridItemDelegate;
class PaperListModel;

// The scrolling grid of paper cards shared by the library and the search
// results: as many columns of at least 160 pixels as fit, 20 pixels between
// columns and around the grid, 24 between rows. Cards are painted by a
// delegate from a list model, so only the visible ones cost anything. Clicks,
// double clicks and context-menu requests on a card are reported by paper id
// on the next turn of the event loop, never inside the mouse handler; a drag
// that starts on a card carries the paper. Selection is not the view's own:
// the model marks the selected card.
class PaperGridView final : public QListView {
    Q_OBJECT
public:
    static constexpr int MIN_COLUMN_WIDTH = 160;
    static constexpr int COLUMN_SPACING = 20;
    static constexpr int ROW_SPACING = 24;
    static constexpr int INSET = 20;
    static constexpr int SCROLL_DURATION_MS = 600;

    PaperGridView(PaperListModel &model, CoverCache &covers, bool withPassages, QWidget *parent = nullptr);

    PaperListModel &paperModel() const { return m_model; }
    PaperGridItemDelegate &cardDelegate() const { return *m_delegate; }

    // The card under a viewport point: only the card itself, not the space
    // around it in its cell.
    QModelIndex cardAt(const QPoint &viewportPoint) const;
    // The card's rectangle in viewport coordinates.
    QRect cardRect(const QModelIndex &index) const;
    // Scrolls, animated, so that the card is centred; false when no card has the id.
    bool scrollToCard(const QString &paperId);
    int columnCount() const { return m_columns; }

Q_SIGNALS:
    void cardClicked(const QString &paperId);
    void cardDoubleClicked(const QString &paperId);
    void emptySpaceClicked();
    void cardMenuRequested(const QString &paperId, const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateColumns();
    // Emits on the next turn of the event loop.
    template <typename Emit>
    void emitLater(Emit emit);
    void startPaperDrag(const QModelIndex &index);
    QPixmap cardPixmap(const QModelIndex &index) const;

    PaperListModel &m_model;
    PaperGridItemDelegate *m_delegate;
    QPropertyAnimation *m_scrollAnimation;
    int m_columns = 1;
    QPersistentModelIndex m_pressedCard;
    QPoint m_pressPos;
};

} // namespace quarrylume
