#pragma once

#include <QColor>
#include <QIcon>

namespace quarrylume {

// A drawn sidebar symbol (a panel with its left column), for themes without one.
QIcon sidebarGlyph(const QColor &ink);

} // namespace quarrylume
