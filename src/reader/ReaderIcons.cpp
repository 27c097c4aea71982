/*
 * Paints a panel with a tinted left column in the given colour, once at 16 and once at 32 pixels,
 * and returns both as one icon.
 */
#include "reader/ReaderIcons.h"

#include <QPainter>
#include <QPixmap>

namespace quarrylume {

QIcon sidebarGlyph(const QColor &ink)
{
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Shapes are laid out on a 16-unit grid; at side 32 a unit is 2 pixels.
        const double unit = side / 16.0;
        QPen pen(ink, 1.3 * unit);
        painter.setPen(pen);
        const QRectF panel(1.5 * unit, 2.5 * unit, 13 * unit, 11 * unit);
        painter.drawRoundedRect(panel, 2 * unit, 2 * unit);
        painter.drawLine(QPointF(6 * unit, panel.top()), QPointF(6 * unit, panel.bottom()));
        // Spans 2.5 to 6 units across, ending at the divider.
        painter.fillRect(QRectF(panel.left(), panel.top(), 4.5 * unit, panel.height()).adjusted(unit, unit, 0, -unit),
                         QColor(ink.red(), ink.green(), ink.blue(), 70));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quarrylume
