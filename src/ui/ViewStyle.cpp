/*
 * Every font and colour is derived anew on each call from the application font or a widget's
 * current palette, so a view must ask again after either changes.
 */
#include "ui/ViewStyle.h"

#include <QApplication>
#include <QFrame>
#include <QPalette>
#include <QWidget>

namespace quarrylume::viewstyle {

namespace {

QFont scaled(qreal factor)
{
    QFont font = QApplication::font();
    // A font set in pixels has a point size of -1; its pixel size is scaled then, to 1 at least:
    // 13 px at 0.72 gives 9.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    return font;
}

} // namespace

QFont headline()
{
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

QFont subheadline() { return scaled(0.9); }
QFont caption() { return scaled(0.8); }
QFont caption2() { return scaled(0.72); }

void makeSecondary(QWidget &widget)
{
    QPalette palette = widget.palette();
    // Both roles take the faded WindowText colour. Alpha multiplies, so calling this twice on a
    // widget gives 0.36, not 0.6.
    palette.setColor(QPalette::WindowText, secondary(widget, 0.6));
    palette.setColor(QPalette::Text, secondary(widget, 0.6));
    widget.setPalette(palette);
}

QColor accent(const QWidget &widget, qreal opacity)
{
    return withOpacity(widget.palette().color(QPalette::Highlight), opacity);
}

QColor secondary(const QWidget &widget, qreal opacity)
{
    return withOpacity(widget.palette().color(QPalette::WindowText), opacity);
}

QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace quarrylume::viewstyle
