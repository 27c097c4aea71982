#pragma once

#include <QRgb>

namespace quarrylume {

// The application's own accent colour (not the desktop's): import cancel, review rows, card selection.
inline constexpr QRgb ACCENT_COLOR = qRgb(0x2f, 0x6f, 0xeb);

} // namespace quarrylume
