/*
 * Stacks several texts in one list row, each wrapped to the row's width under its own line limit.
 * sizeHint and paint walk the same list in the same way: read the texts from the index, derive
 * each font from the view's font, wrap, then add line spacings, gaps and insets. No layout is kept
 * between the two calls, so a change to one walk must be made in the other, or rows are clipped or
 * leave blank space.
 */
#include "reader/SidebarRowDelegate.h"

#include "reader/ClampedLines.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace quarrylume {

namespace {

constexpr int VERTICAL_INSET = 4;
constexpr int HORIZONTAL_INSET = 8;
constexpr int SPACING = 4;

// The row's text as one paragraph, in at most `maxLines` lines; an empty text still takes one.
QStringList wrappedLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QString paragraph = text;
    paragraph.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList lines = clampedLines(paragraph, font, width, maxLines);
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

SidebarRowTexts rowTexts(const QModelIndex &index)
{
    // An index without this role, or with another type under it, yields an empty list: the row is
    // then 8 px high and shows only its background.
    return index.data(SidebarRowDelegate::ROW_TEXTS_ROLE).value<SidebarRowTexts>();
}

} // namespace

QFont SidebarRowDelegate::fontFor(const QFont &base, SidebarRowText::Style style)
{
    QFont font = base;
    // pointSizeF() is -1 for a font sized in pixels, so 10 stands in for it. From 10 points the
    // captions get 9.2 and Secondary gets 8.
    const double size = base.pointSizeF() > 0 ? base.pointSizeF() : 10;
    switch (style) {
    case SidebarRowText::Style::Caption:
        font.setPointSizeF(size * 0.92);
        break;
    case SidebarRowText::Style::CaptionMedium:
        font.setPointSizeF(size * 0.92);
        font.setWeight(QFont::Medium);
        break;
    case SidebarRowText::Style::CaptionItalic:
        font.setPointSizeF(size * 0.92);
        font.setItalic(true);
        break;
    case SidebarRowText::Style::Secondary:
        font.setPointSizeF(size * 0.8);
        break;
    }
    return font;
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The rect may have no width yet when the view asks for a size; with width 0 the text is
    // wrapped at 120 - 16 = 104 px.
    const int width = std::max(option.rect.width(), 120) - 2 * HORIZONTAL_INSET;
    int height = 2 * VERTICAL_INSET;
    const SidebarRowTexts texts = rowTexts(index);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QFont font = fontFor(option.font, texts[i].style);
        const auto lines = wrappedLines(texts[i].text, font, width, texts[i].maxLines);
        // Two single-line texts with line spacings of 15 and 12 give 8 + 15 + 4 + 12 = 39.
        height += static_cast<int>(lines.size()) * QFontMetrics(font).lineSpacing() + (i > 0 ? SPACING : 0);
    }
    return {option.rect.width(), height};
}

void SidebarRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    // The view paints its other rows with the same painter, so the font and pen set below must not
    // outlast this one.
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // Derived from the colour already chosen, so the dimmed text also follows the highlight colour
    // in a selected row.
    QColor secondary = text;
    secondary.setAlphaF(0.6);
    const int width = option.rect.width() - 2 * HORIZONTAL_INSET;
    int y = option.rect.top() + VERTICAL_INSET;
    const SidebarRowTexts texts = rowTexts(index);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            y += SPACING;
        const QFont font = fontFor(option.font, texts[i].style);
        const QFontMetrics metrics(font);
        painter->setFont(font);
        painter->setPen(texts[i].style == SidebarRowText::Style::Secondary ? secondary : text);
        for (const QString &line : wrappedLines(texts[i].text, font, width, texts[i].maxLines)) {
            painter->drawText(QRect(option.rect.left() + HORIZONTAL_INSET, y, width, metrics.lineSpacing()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += metrics.lineSpacing();
        }
    }
    painter->restore();
}

} // namespace quarrylume
