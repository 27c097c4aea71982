/*
 * Paints the icon as vector shapes in a 256-unit square and wraps it in a QIcon. drawnIcon()
 * scales the painter so that the same drawing fills a pixmap of a given side, and
 * applicationIcon() collects several sizes as the fallback for the theme lookup.
 */
#include "app/AppIcon.h"

#include "app/ApplicationId.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quarrylume {

void paintApplicationIcon(QPainter &p)
{
    // Paired with restore() at the end, so the caller's pen, brush and render hints come back
    // unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(0x3d, 0x7f, 0xe6));
    tile.setColorAt(1, QColor(0x23, 0x4c, 0xa8));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(16, 16, 224, 224), 52, 52);

    // The outline cuts off the top right corner; the triangle drawn after it is the folded flap.
    QPainterPath page;
    page.moveTo(72, 48);
    page.lineTo(156, 48);
    page.lineTo(192, 84);
    page.lineTo(192, 208);
    page.lineTo(72, 208);
    page.closeSubpath();
    p.setBrush(QColor(0xfb, 0xfc, 0xff));
    p.drawPath(page);
    p.setBrush(QColor(0xc9, 0xd8, 0xf4));
    p.drawPolygon(QPolygonF({QPointF(156, 48), QPointF(156, 84), QPointF(192, 84)}));

    p.setBrush(QColor(0xa9, 0xbd, 0xe3));
    // The lines start at y 100, 120, 140 and 160; the last is 56 wide instead of 88.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(88, 100 + i * 20, i == 3 ? 56 : 88, 8), 4, 4);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xff, 0xb3, 0x3b), 14, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QPointF(160, 164), 28, 28);
    // The handle starts on the ring: 28 units at 45 degrees from (160, 164) is about (180, 184).
    p.drawLine(QPointF(180, 184), QPointF(206, 210));
    p.restore();
}

namespace {

QPixmap drawnIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // A side of 64 gives a scale of 0.25, so the 224-unit tile becomes 56 pixels wide.
    p.scale(side / 256.0, side / 256.0);
    paintApplicationIcon(p);
    return pixmap;
}

} // namespace

QIcon applicationIcon()
{
    QIcon drawn;
    for (const int side : {16, 24, 32, 48, 64, 128, 256, 512})
        drawn.addPixmap(drawnIcon(side));
    return QIcon::fromTheme(QLatin1String(APPLICATION_ID), drawn);
}

} // namespace quarrylume
