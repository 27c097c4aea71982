#pragma once

#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"

#include <QString>

namespace quarrylume::bench {

// The library already in a data home, with the real store services over it.
// Their mirroring goes to a recording back end, so a run writes no mirror.
// Throws quarrylume::Error (code 4) when there is no library: opening a
// missing one would create an empty one.
struct BenchLibrary {
    explicit BenchLibrary(const QString &dataHome);

    QString dbPath;
    RecordingSearchIndex mirrorBackend;
    CoreSpotlightIndexer spotlight{mirrorBackend};
    DatabaseManager db;
    NativeLibraryService library{db, spotlight};
    NativeSearchService search{db, library};
};

} // namespace quarrylume::bench
