#pragma once

#include <QIcon>
#include <QStringList>

namespace quarrylume {

// The first of these freedesktop icon names the theme has; a null icon when none.
inline QIcon themeIcon(const QStringList &names)
{
    for (const QString &name : names) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return {};
}

// A drawn sidebar symbol (a panel with its left column), for themes without one.
QIcon sidebarGlyph(const QColor &ink);

} // namespace quarrylume
