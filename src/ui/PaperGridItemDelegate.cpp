/*
 * Paints a paper card from PaperListModel's roles and works out where the card lies in its cell.
 * The geometry is a chain: cardSize gives the fixed size, cardRect centres it in the cell and
 * coverRect takes its top part. Painting runs back to front: shadow, cover, selection outline,
 * texts. The delegate's own changing state is the cell geometry from setCell and the cached shadow
 * pixmap.
 */
#include "ui/PaperGridItemDelegate.h"

#include "reader/ClampedLines.h"
#include "ui/AccentColor.h"
#include "ui/CoverCache.h"
#include "ui/DocumentSymbol.h"
#include "ui/PaperListModel.h"
#include "ui/ViewStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace quarrylume {

namespace {

constexpr int SHADOW_BLUR = 4;
constexpr int SHADOW_OFFSET_Y = 2;
constexpr qreal SHADOW_OPACITY = 0.18;
constexpr qreal PLACEHOLDER_OPACITY = 0.1;
constexpr qreal FAILED_SYMBOL_OPACITY = 0.55;

QFont scaledFont(qreal factor, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Up to `maxLines` lines of `text` wrapped into `box`, the last one elided.
// Returns the height used.
int drawWrapped(QPainter &painter, const QRect &box, const QString &text, const QFont &font, int maxLines)
{
    const QFontMetrics metrics(font);
    painter.setFont(font);
    int y = 0;
    for (const QString &line : clampedLines(text, font, box.width(), maxLines)) {
        // The point given to drawText is the baseline, so the ascent is added to put the first
        // line's top at the box's top. The box's height is not read; maxLines alone limits the
        // text.
        painter.drawText(QPointF(box.left(), box.top() + y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
    return y;
}

} // namespace

PaperGridItemDelegate::PaperGridItemDelegate(CoverCache &covers, bool withPassages, QObject *parent)
    : QStyledItemDelegate(parent), m_covers(covers), m_withPassages(withPassages)
{
}

QFont PaperGridItemDelegate::titleFont() { return scaledFont(0.92, QFont::Medium); }
QFont PaperGridItemDelegate::detailFont() { return scaledFont(0.84); }
QFont PaperGridItemDelegate::passageFont() { return scaledFont(0.84, QFont::Normal, true); }

QSize PaperGridItemDelegate::cardSize() const
{
    // Two title lines and one authors line are counted even when a card's texts are shorter. With
    // title lines of 16 and detail lines of 14 this gives 190 + 6 + 32 + 6 + 14 = 248.
    int height = COVER_HEIGHT + ROW_SPACING + 2 * QFontMetrics(m_titleFont).lineSpacing() + ROW_SPACING
                 + QFontMetrics(m_detailFont).lineSpacing();
    if (m_withPassages)
        height += ROW_SPACING + 2 * QFontMetrics(m_passageFont).lineSpacing();
    return {COVER_WIDTH, height};
}

QSize PaperGridItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // A default QSize is invalid, so until setCell is called the bare card size serves as the
    // cell.
    return m_cellSize.isValid() ? m_cellSize : cardSize();
}

QRect PaperGridItemDelegate::cardRect(const QRect &cell) const
{
    const QSize size = cardSize();
    const QRect column = cell.marginsRemoved(m_cellMargins);
    // Centres the card across the column that the margins leave: a column 160 wide starting at 20
    // puts the card at 20 + (160 - 140) / 2 = 30.
    return {column.left() + (column.width() - size.width()) / 2, column.top(), size.width(), size.height()};
}

QRect PaperGridItemDelegate::coverRect(const QRect &cell) const
{
    const QRect card = cardRect(cell);
    return {card.topLeft(), QSize(COVER_WIDTH, COVER_HEIGHT)};
}

void PaperGridItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect cover = coverRect(option.rect);
    // The shadow pixmap has a margin of SHADOW_BLUR around its frame. Starting it 4 left of the
    // cover and 4 - 2 = 2 above it puts that frame 2 pixels below the cover.
    painter->drawPixmap(cover.topLeft() - QPoint(SHADOW_BLUR, SHADOW_BLUR - SHADOW_OFFSET_Y),
                        shadow(painter->device()->devicePixelRatioF()));
    paintCover(*painter, cover, index);

    // The outline follows the model's role, not the selection state in `option`. It is drawn after
    // the cover because the pen is centred on the edge and half its width covers the image.
    if (index.data(PaperListModel::SelectedRole).toBool()) {
        painter->setPen(QPen(QColor(ACCENT_COLOR), SELECTION_WIDTH));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(roundedPath(QRectF(cover), CORNER_RADIUS));
    }

    paintTexts(*painter, cardRect(option.rect), index, option.palette);
    painter->restore();
}

void PaperGridItemDelegate::paintCover(QPainter &painter, const QRect &cover, const QModelIndex &index) const
{
    const QString path = index.data(PaperListModel::CoverPathRole).toString();
    CoverCache::Cover shown = m_covers.cover(path);
    if (shown.state == CoverCache::State::Loading) {
        // The result for the previous path replaces `shown` as a whole, state included, so the
        // switch below follows the previous cover's state. Without such a path the loading symbol
        // is drawn.
        const QString previous = index.data(PaperListModel::PreviousCoverPathRole).toString();
        if (!previous.isEmpty())
            shown = m_covers.peek(previous);
    }

    // Loaded covers come with their corners rounded; nothing is clipped here.
    const QColor secondary = QApplication::palette().color(QPalette::PlaceholderText);
    const QPainterPath frame = roundedPath(QRectF(cover), CORNER_RADIUS);
    switch (shown.state) {
    case CoverCache::State::Loaded:
        painter.drawImage(QRectF(cover), shown.image);
        break;
    case CoverCache::State::Failed:
        // The document symbol in place of the cover, drawn lighter than text.
        painter.fillPath(frame, QApplication::palette().color(QPalette::Base));
        paintDocumentSymbol(painter, QRectF(cover).adjusted(30, 40, -30, -40), viewstyle::withOpacity(secondary, FAILED_SYMBOL_OPACITY));
        break;
    case CoverCache::State::Loading: {
        painter.fillPath(frame, viewstyle::withOpacity(secondary, PLACEHOLDER_OPACITY));
        const QRectF symbol(QPointF(), QSizeF(22, 26));
        paintDocumentSymbol(painter, symbol.translated(QRectF(cover).center() - symbol.center()), secondary);
        break;
    }
    }
}

void PaperGridItemDelegate::paintTexts(QPainter &painter, const QRect &card, const QModelIndex &index,
                                       const QPalette &palette) const
{
    const QColor primary = palette.color(QPalette::Text);
    const QColor secondary = palette.color(QPalette::PlaceholderText);
    QRect box(card.left(), card.top() + COVER_HEIGHT + ROW_SPACING, card.width(), card.height());

    painter.setPen(primary);
    // The top moves by the height really used, so a one-line title pulls the authors up and the
    // spare room stays at the bottom.
    box.setTop(box.top() + drawWrapped(painter, box, index.data(Qt::DisplayRole).toString(), m_titleFont, 2));

    painter.setPen(secondary);
    const QString authors = index.data(PaperListModel::AuthorsRole).toString();
    if (!authors.isEmpty())
        box.setTop(box.top() + ROW_SPACING + drawWrapped(painter, box.adjusted(0, ROW_SPACING, 0, 0), authors,
                                                          m_detailFont, 1));
    const QVariant passage = index.data(PaperListModel::PassageRole);
    if (m_withPassages && !passage.isNull())
        drawWrapped(painter, box.adjusted(0, ROW_SPACING, 0, 0), passage.toString(), m_passageFont, 2);
}

const QPixmap &PaperGridItemDelegate::shadow(qreal devicePixelRatio) const
{
    // One pixmap serves all cards, since their covers have the same size; only another device
    // pixel ratio makes it be drawn again.
    if (!m_shadow.isNull() && qFuzzyCompare(m_shadow.devicePixelRatio(), devicePixelRatio))
        return m_shadow;
    const QSize size(COVER_WIDTH + 2 * SHADOW_BLUR, COVER_HEIGHT + 2 * SHADOW_BLUR);
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Nested rounded rectangles, each a little darker towards the middle: a cheap blur.
    const QRectF frame(SHADOW_BLUR, SHADOW_BLUR, COVER_WIDTH, COVER_HEIGHT);
    // Seven steps, from 4 outside the frame to 2 inside, each with alpha qRound(255 * 0.18 / 7) =
    // 7. Stacked in the middle they reach about SHADOW_OPACITY. The divisor 4 * 1.5 + 1 = 7 is the
    // number of steps, so it must change together with the loop's bounds.
    for (int step = SHADOW_BLUR; step >= -SHADOW_BLUR / 2; --step) {
        painter.setBrush(QColor(0, 0, 0, qRound(255 * SHADOW_OPACITY / (SHADOW_BLUR * 1.5 + 1))));
        painter.drawPath(roundedPath(frame.adjusted(-step, -step, step, step), CORNER_RADIUS + step));
    }
    painter.end();
    m_shadow = pixmap;
    return m_shadow;
}

} // namespace quarrylume
