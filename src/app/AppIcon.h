#pragma once

#include <QIcon>

namespace quarrylume {

// The application icon: the theme's "quarrylume" icon when installed,
// otherwise the one drawn here.
QIcon applicationIcon();

} // namespace quarrylume
