/*
 * Paints the page symbol as two paths, the page outline and its folded corner, either filled or
 * stroked with three text lines. Measures derive from the fitted page, so the symbol scales with
 * its bounds.
 */
#include "ui/DocumentSymbol.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quarrylume {

void paintDocumentSymbol(QPainter &painter, const QRectF &bounds, const QColor &color, bool filled)
{
    constexpr qreal ASPECT = 0.78; // width / height of the page
    // The tighter side decides: bounds of 24 by 24 give a height of min(24, 30.8) = 24 and a width
    // of 18.72, centred in the bounds.
    const qreal height = std::min(bounds.height(), bounds.width() / ASPECT);
    const qreal width = height * ASPECT;
    const QRectF page(bounds.center().x() - width / 2, bounds.center().y() - height / 2, width, height);
    const qreal fold = width * 0.32;
    // A page 24 high gets a stroke of 1.5; the limits keep small symbols visible and large ones
    // light.
    const qreal stroke = std::clamp<qreal>(height / 16, 1, 2.5);

    QPainterPath outline;
    outline.moveTo(page.topLeft());
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();

    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (filled) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(outline);
        painter.setBrush(color.lighter(150));
        painter.drawPath(corner);
    } else {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
        painter.drawPath(corner);
        const qreal left = page.left() + width * 0.22;
        const qreal right = page.right() - width * 0.22;
        for (int line = 0; line < 3; ++line) {
            // Lines sit at 48, 63 and 78 percent of the height, below the fold; the last stops
            // halfway, like the end of a paragraph.
            const qreal y = page.top() + height * (0.48 + 0.15 * line);
            painter.drawLine(QPointF(left, y), QPointF(line == 2 ? (left + right) / 2 : right, y));
        }
    }
    painter.restore();
}

} // namespace quarrylume
