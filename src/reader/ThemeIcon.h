#pragma once

#include <QIcon>
#include <QStringList>
#include <QStyle>

namespace quarrylume {

// The first of these freedesktop icon names the theme has; else `fallback`,
// a null icon when none is given (the caller then shows a text or a drawing).
// Both windows' views take their symbols from here.
QIcon themeIcon(const QStringList &names, const QIcon &fallback = QIcon());
// The same with the style's own icon as the fallback, for a bare system.
QIcon themeIcon(const QStringList &names, QStyle::StandardPixmap fallback);

} // namespace quarrylume
