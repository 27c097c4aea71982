#pragma once

#include "indexing/PDFIndexer.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDataFolder.h"

namespace quarrylume::testing {

// A real library in a temporary data folder with every service of the store
// and a real indexer over it; the mirror only records, and a loopback server
// stands ready for the book lookup.
struct IndexingLibrary {
    TempDataFolder folder;
    LoopbackHttpServer server;
    DatabaseManager db{folder.path()};
    RecordingSearchIndex mirror;
    CoreSpotlightIndexer spotlight{mirror};
    NativeLibraryService library{db, spotlight};
    NativeSearchService search{db, library};
    PDFIndexer indexer{db, library, spotlight, folder.path()};
};

} // namespace quarrylume::testing
