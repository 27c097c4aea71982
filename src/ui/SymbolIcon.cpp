/*
 * Looks an icon up in the current theme first and falls back to the application style's own.
 */
#include "ui/SymbolIcon.h"

#include <QApplication>

namespace quarrylume {

QIcon symbolIcon(const QString &themeName, QStyle::StandardPixmap fallback)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return QApplication::style()->standardIcon(fallback);
}

} // namespace quarrylume
