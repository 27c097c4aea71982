/*
 * Times the given queries on an existing library and reports them along with the library's size.
 * The same database file is opened twice, through the store and as a bare connection, and
 * measureSearch compares the two for each query in turn.
 */
#include "BareStatement.h"
#include "BenchLibrary.h"
#include "JsonText.h"
#include "LatencyStats.h"
#include "LibraryFigures.h"
#include "Modes.h"
#include "PeakRss.h"
#include "SearchTiming.h"

#include "model/Error.h"

namespace quarrylume::bench {

namespace {

// The timed runs per query when the arguments give no repeat count.
constexpr int DEFAULT_REPEAT = 30;

} // namespace

nlohmann::ordered_json runSearchMode(const BenchArguments &arguments)
{
    // Both argument checks come before the library is opened, so an incomplete command fails
    // without touching it.
    if (!arguments.data)
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("search needs --data DATA"));
    if (arguments.queries.isEmpty())
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("search needs --query Q"));
    // Searching never mirrors anything: the recording back end stays idle.
    BenchLibrary bench(*arguments.data);
    const BareConnection bare(bench.dbPath);
    const int repeat = arguments.repeat.value_or(DEFAULT_REPEAT);

    const LibraryFigures figures = LibraryFigures::of(bench.db);
    nlohmann::ordered_json queries = nlohmann::ordered_json::array();
    // A paper given in the arguments applies to every query; without one, each query picks its own
    // best result, so the in-paper figures can belong to different papers.
    for (const QString &query : arguments.queries)
        queries.push_back(measureSearch(bench.db, bench.search, bare, query, repeat, arguments.paper));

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
