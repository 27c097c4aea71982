#pragma once

#include <QIcon>

class QPainter;

namespace quarrylume {

// The application icon: the theme's icon under the application id when
// installed (drawn from paintApplicationIcon at build time), otherwise the one
// drawn here.
QIcon applicationIcon();

// The drawing: a page with text lines and a lens on a rounded tile, filling
// the 256 by 256 square at the painter's origin (scale the painter for other
// sizes). The one source of the installed icon files and of the drawn icon.
void paintApplicationIcon(QPainter &p);

} // namespace quarrylume
