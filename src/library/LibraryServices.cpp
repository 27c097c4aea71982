/*
 * Fills the service bundle with the process-wide instances; indexing and re-tagging go in as
 * callables that forward to PDFIndexer.
 */
#include "library/LibraryServices.h"

#include "indexing/PDFIndexer.h"

namespace quarrylume {

LibraryServices LibraryServices::shared()
{
    // `retagTags` and `now` are not named here, so their default member initializers apply.
    return LibraryServices{
        .library = NativeLibraryService::shared(),
        .search = NativeSearchService::shared(),
        .spotlight = CoreSpotlightIndexer::shared(),
        .pools = WorkerPools::shared(),
        .settings = LibrarySettings(),
        .indexFile = [](const QString &path, std::stop_token stop) {
            return PDFIndexer::shared().indexFile(path, std::move(stop));
        },
    };
}

LibraryServices::RetagTags LibraryServices::defaultRetagTags()
{
    return [](const Paper &paper) { return PDFIndexer::retagTags(paper); };
}

} // namespace quarrylume
