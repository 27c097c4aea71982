#pragma once

#include <QIcon>
#include <QStyle>

namespace quarrylume {

// A freedesktop icon by name, or the style's standard icon on a system
// without an icon theme.
QIcon symbolIcon(const QString &themeName, QStyle::StandardPixmap fallback);

} // namespace quarrylume
