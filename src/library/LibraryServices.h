#pragma once

#include "library/LibrarySettings.h"
#include "library/WorkerPools.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "model/Paper.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <stop_token>

namespace quarrylume {

// What a library view model works through. The services and pools must outlive
// every view model and every task it started.
struct LibraryServices {
    // Indexes one file (blocking, called on an import worker); throws Error, or
    // Cancelled once `stop` is requested.
    using IndexFile = std::function<Paper(const QString &path, std::stop_token stop)>;
    // A stored paper's recomputed tags (blocking, reads its PDF); never throws.
    using RetagTags = std::function<QStringList(const Paper &paper)>;
    // A monotonic clock, for the remaining-time estimate of an import.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    const NativeLibraryService &library;
    const NativeSearchService &search;
    const CoreSpotlightIndexer &spotlight;
    WorkerPools &pools;
    LibrarySettings settings;
    IndexFile indexFile;
    RetagTags retagTags = defaultRetagTags();
    Clock now = [] { return std::chrono::steady_clock::now(); };

    // The process-wide instances (the first use opens the library database).
    static LibraryServices shared();
    // PDFIndexer::retagTags.
    static RetagTags defaultRetagTags();
};

} // namespace quarrylume
