#pragma once

#include <QSettings>

#include <memory>
#include <optional>

namespace quarrylume {

// The organisation and application names the settings are filed under.
inline constexpr auto SETTINGS_ORGANIZATION = "Quarrylume";
inline constexpr auto SETTINGS_APPLICATION = "Quarrylume";

// Names the running program, so that Qt's own defaults (a plain QSettings, the
// per-application standard paths) land in the same folder as ours. Every
// entry point calls it right after making its QCoreApplication.
void identifyApplication();

// The application's settings store: ~/.config/Quarrylume/Quarrylume.conf,
// honouring XDG_CONFIG_HOME. QSettings is reentrant: open one where it is
// needed, on the thread that uses it. Instances in one process see each
// other's changes at once. Settings that earlier builds left under
// "Unknown Organization" are taken over while the store is still empty.
std::unique_ptr<QSettings> applicationSettings();

// A text setting as it stands in the file: QSettings reads a hand-written
// value with unquoted commas ("a,b") as a list, which is joined back here.
// None when the value is neither.
std::optional<QString> settingText(const QVariant &value);

} // namespace quarrylume
