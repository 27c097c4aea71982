#pragma once

#include <QString>

namespace quarrylume {

// The application's folder under the XDG data home ("~/.local/share/Quarrylume").
QString applicationDataFolder();

} // namespace quarrylume
