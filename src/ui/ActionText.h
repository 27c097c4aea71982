#pragma once

#include <QString>

namespace quarrylume {

// A data text as the text of a menu action or button: every "&" doubled, so
// that none becomes a mnemonic.
inline QString actionText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace quarrylume
