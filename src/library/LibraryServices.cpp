#include "library/LibraryServices.h"

namespace quarrylume {

LibraryServices LibraryServices::shared()
{
    return LibraryServices{
        .library = NativeLibraryService::shared(),
        .search = NativeSearchService::shared(),
        .spotlight = CoreSpotlightIndexer::shared(),
        .pools = WorkerPools::shared(),
        .settings = LibrarySettings(),
    };
}

} // namespace quarrylume
