/*
 * Looks up theme icons by name in order of preference; the style overload delegates to the loop.
 */
#include "reader/ThemeIcon.h"

#include <QApplication>

namespace quarrylume {

QIcon themeIcon(const QStringList &names, const QIcon &fallback)
{
    for (const QString &name : names) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return fallback;
}

QIcon themeIcon(const QStringList &names, QStyle::StandardPixmap fallback)
{
    // The standard icon is fetched even when a name matches.
    return themeIcon(names, QApplication::style()->standardIcon(fallback));
}

} // namespace quarrylume
