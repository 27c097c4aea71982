#pragma once

#include <QFont>
#include <QMargins>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace quarrylume {

class CoverCache;

// Paints a paper card: the cover (or its placeholder) with a soft shadow and
// the selection outline, then the title (two lines), the authors (one line)
// and, in search results, the passage in italics (two lines). Every card of a
// grid has the same size, so that the view lays out 10,000 of them without
// measuring each; the card sits at the top of its column, centred.
class PaperGridItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int COVER_WIDTH = 140;
    static constexpr int COVER_HEIGHT = 190;
    static constexpr int CORNER_RADIUS = 8;
    static constexpr int ROW_SPACING = 6;
    static constexpr int SELECTION_WIDTH = 2;

    // `withPassages`: the cards keep room for a passage (search results).
    PaperGridItemDelegate(CoverCache &covers, bool withPassages, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The cell each card gets, and the part of it around the card's column;
    // the grid sets them as its columns change.
    void setCell(QSize size, QMargins margins)
    {
        m_cellSize = size;
        m_cellMargins = margins;
    }
    // The card's own size (its width is the cover's).
    QSize cardSize() const;
    // Where the card lies inside a cell.
    QRect cardRect(const QRect &cell) const;
    QRect coverRect(const QRect &cell) const;

    static QFont titleFont();
    static QFont detailFont();
    static QFont passageFont();

private:
    void paintCover(QPainter &painter, const QRect &cover, const QModelIndex &index) const;
    void paintTexts(QPainter &painter, const QRect &card, const QModelIndex &index, const QPalette &palette) const;
    const QPixmap &shadow(qreal devicePixelRatio) const;

    CoverCache &m_covers;
    bool m_withPassages;
    QSize m_cellSize;
    QMargins m_cellMargins;
    QFont m_titleFont = titleFont();
    QFont m_detailFont = detailFont();
    QFont m_passageFont = passageFont();
    mutable QPixmap m_shadow;
};

} // namespace quarrylume
