#pragma once

#include <QString>

namespace quarrylume::bench {

// Points the XDG data home at `dataHome` and the config home at
// `dataHome`/.config, so the library, the covers, the mirror and the settings
// of a run all live in that folder and the user's own are never touched.
// Must run before anything asks for a standard path or opens the settings.
void useDataHome(const QString &dataHome);

// The application's data folder inside `dataHome` ("DATA/Quarrylume").
QString applicationFolderIn(const QString &dataHome);

// A loopback port that nothing listens on: bound once, then released, so a
// connection to it is refused at once.
int closedLoopbackPort();

// Sets the book-lookup base address to http://127.0.0.1:<closed port> in the
// run's settings and returns it.
QString pointBookLookupAtClosedPort();

} // namespace quarrylume::bench
