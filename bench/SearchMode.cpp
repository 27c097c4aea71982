#include "BareStatement.h"
#include "BenchEnvironment.h"
#include "JsonText.h"
#include "LatencyStats.h"
#include "LibraryFigures.h"
#include "Modes.h"
#include "PeakRss.h"
#include "SearchTiming.h"

#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"

#include <QFileInfo>

namespace quarrylume::bench {

namespace {

constexpr int DEFAULT_REPEAT = 30;

} // namespace

nlohmann::ordered_json runSearchMode(const BenchArguments &arguments)
{
    if (!arguments.data)
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("search needs --data DATA"));
    if (arguments.queries.isEmpty())
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("search needs --query Q"));
    const QString folder = applicationFolderIn(*arguments.data);
    const QString dbPath = folder + QStringLiteral("/library.db");
    // Opening a missing library would create an empty one.
    if (!QFileInfo(dbPath).isFile())
        throw Error(QStringLiteral("Bench"), 4, QStringLiteral("no library at ") + dbPath);

    // Searching never mirrors anything: the recording back end stays idle.
    RecordingSearchIndex mirrorBackend;
    const CoreSpotlightIndexer spotlight(mirrorBackend);
    DatabaseManager db(folder);
    const NativeLibraryService library(db, spotlight);
    const NativeSearchService search(db, library);
    const BareConnection bare(dbPath);
    const int repeat = arguments.repeat.value_or(DEFAULT_REPEAT);

    const LibraryFigures figures = LibraryFigures::of(db);
    nlohmann::ordered_json queries = nlohmann::ordered_json::array();
    for (const QString &query : arguments.queries)
        queries.push_back(measureSearch(db, search, bare, query, repeat, arguments.paper));

    return {{"mode", "search"},
            {"data", utf8(*arguments.data)},
            {"papers", figures.papers},
            {"chunks", figures.chunks},
            {"db_bytes", figures.dbBytes},
            {"repeat", repeat},
            {"queries", queries},
            {"peak_rss_mb", rounded(peakRssMb())}};
}

} // namespace quarrylume::bench
