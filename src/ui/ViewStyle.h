#pragma once

#include <QColor>
#include <QFont>

class QFrame;
class QWidget;

// The few text styles, colours and dividers the library window's views share,
// derived from the application's font and palette. Symbols: reader/ThemeIcon.h.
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
// `colour` with its alpha scaled by `opacity`.
QColor withOpacity(QColor colour, qreal opacity);

// A thin horizontal line between sections, owned by `parent`.
QFrame *divider(QWidget *parent);

} // namespace quarrylume::viewstyle
