#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace quarrylume {

// A page with a folded corner, drawn rather than taken from the icon theme so
// that covers and rows look the same on every desktop. Fits `bounds` keeping
// the page's proportions. `filled`: a solid page; otherwise an outline with
// text lines.
void paintDocumentSymbol(QPainter &painter, const QRectF &bounds, const QColor &color, bool filled = false);

} // namespace quarrylume
