/*
 * Looks up icons by name in the desktop theme; one overload substitutes the application style's
 * icon when the theme has none.
 */
#include "ui/ThemeIcon.h"

#include <QApplication>

namespace quarrylume {

QIcon themeIcon(const QString &name, QStyle::StandardPixmap fallback)
{
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return QApplication::style()->standardIcon(fallback);
}

QIcon themeIcon(const QString &name)
{
    return QIcon::fromTheme(name);
}

} // namespace quarrylume
