#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>
#include <QStyle>

class QWidget;

// The few text styles, colours and symbols the library window's views share,
// derived from the application's font, palette and icon theme.
namespace quarrylume::viewstyle {

// The application font in bold.
QFont headline();
// A step smaller than the application font.
QFont subheadline();
// Two steps smaller: labels, chips, secondary lines.
QFont caption();
// Smallest: hints under other text.
QFont caption2();

// Text of lesser weight: the widget's text colour, half transparent.
void makeSecondary(QWidget &widget);
// The palette's highlight colour at `opacity`.
QColor accent(const QWidget &widget, qreal opacity);
// The palette's text colour at `opacity`.
QColor secondary(const QWidget &widget, qreal opacity);

// The icon theme's `name`, or the style's own `fallback` on a bare system.
QIcon symbol(const QString &name, QStyle::StandardPixmap fallback);

} // namespace quarrylume::viewstyle
