#pragma once

#include <QIcon>
#include <QStyle>

namespace quarrylume {

// The desktop theme's icon of `name`; on a system without it, Qt's own
// standard icon `fallback`.
QIcon themeIcon(const QString &name, QStyle::StandardPixmap fallback);
// The theme's icon of `name`, or no icon.
QIcon themeIcon(const QString &name);

} // namespace quarrylume
