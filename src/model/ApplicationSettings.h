#pragma once

#include <QSettings>

#include <memory>

namespace quarrylume {

// The application's settings store (organisation-less, application "Quarrylume";
// on Linux ~/.config/Quarrylume.conf, honouring XDG_CONFIG_HOME). QSettings is
// reentrant: open one where it is needed, on the thread that uses it. Instances
// in one process see each other's changes at once.
std::unique_ptr<QSettings> applicationSettings();

} // namespace quarrylume
