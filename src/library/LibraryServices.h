#pragma once

#include "library/LibrarySettings.h"
#include "library/WorkerPools.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"

namespace quarrylume {

// What a library view model works through. The services and pools must outlive
// every view model and every task it started.
struct LibraryServices {
    const NativeLibraryService &library;
    const NativeSearchService &search;
    const CoreSpotlightIndexer &spotlight;
    WorkerPools &pools;
    LibrarySettings settings;

    // The process-wide instances (the first use opens the library database).
    static LibraryServices shared();
};

} // namespace quarrylume
