#pragma once

#include <QString>

namespace quarrylume {

// What the About dialog shows besides the icon.
struct AboutInfo {
    QString name;
    QString version; // "1.0" when the build names none
    QString build; // "1" when the build names none
    QString credits;

    // From the compile-time version and build texts; null or empty ones fall back.
    static AboutInfo fromBuild(const char *version, const char *build);
    // This build's.
    static AboutInfo current();
};

} // namespace quarrylume
