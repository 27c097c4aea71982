#include "BenchLibrary.h"
#include "JsonText.h"
#include "LatencyStats.h"
#include "LibraryFigures.h"
#include "Modes.h"

#include "model/Error.h"
#include "model/LatestRequest.h"

#include <future>
#include <random>
#include <thread>

namespace quarrylume::bench {

namespace {

constexpr int DEFAULT_REPEAT = 20;

// A search started on a thread of its own; `stopped` is when its call returned.
struct RunningSearch {
    std::future<void> done;
    Clock::time_point stopped{};
};

void startSearch(RunningSearch &running, const NativeSearchService &search, const QString &query,
                 std::stop_token stop)
{
    running.done = std::async(std::launch::async, [&running, &search, query, stop = std::move(stop)] {
        try {
            search.search(query, stop);
        } catch (const Cancelled &) {
            // What a superseded search ends with.
        }
        running.stopped = Clock::now();
    });
}

// A moment somewhere in the first 90% of a search that takes `searchMs`.
class RandomMoments {
public:
    explicit RandomMoments(double searchMs) : m_moment(0, std::max(searchMs * 0.9, 1.0)) {}
    std::chrono::microseconds next()
    {
        return std::chrono::microseconds(qint64(m_moment(m_random) * 1000));
    }

private:
    std::mt19937 m_random{20261219};
    std::uniform_real_distribution<double> m_moment;
};

nlohmann::ordered_json p50p95Max(const LatencyStats &stats)
{
    return {{"p50", rounded(stats.p50)}, {"p95", rounded(stats.p95)}, {"max", rounded(stats.max)}};
}

} // namespace

nlohmann::ordered_json runContentionMode(const BenchArguments &arguments)
{
    if (!arguments.data)
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("contention needs --data DATA"));
    if (arguments.queries.size() != 1)
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("contention needs one --query Q"));
    const QString query = arguments.queries.first();
    const int repeat = arguments.repeat.value_or(DEFAULT_REPEAT);

    BenchLibrary bench(*arguments.data);
    const NativeLibraryService &library = bench.library;
    const NativeSearchService &search = bench.search;
    const LibraryFigures figures = LibraryFigures::of(bench.db);

    // The paper written: an edit that stores its own title again, so the
    // library is left as it was.
    const QList<Paper> papers = library.fetchPapers(std::nullopt);
    if (papers.isEmpty())
        throw Error(QStringLiteral("Bench"), 4, QStringLiteral("the library has no paper to write"));
    const Paper edited = papers.first();
    const auto writePaper = [&] {
        const Clock::time_point start = Clock::now();
        library.updatePaper(edited.id, edited.title, std::nullopt, std::nullopt);
        return millisecondsSince(start);
    };

    // The search alone, after one untimed call.
    qsizetype results = search.search(query).size();
    std::vector<double> searchTimes;
    for (int i = 0; i < repeat; ++i) {
        const Clock::time_point start = Clock::now();
        results = search.search(query).size();
        searchTimes.push_back(millisecondsSince(start));
    }
    const LatencyStats searchAlone = LatencyStats::of(searchTimes);

    std::vector<double> writeAloneTimes;
    for (int i = 0; i < repeat; ++i)
        writeAloneTimes.push_back(writePaper());

    // A write started at a random moment of a running search.
    RandomMoments moments(searchAlone.p50);
    std::vector<double> writeWaits;
    int writesDuringSearch = 0;
    for (int i = 0; i < repeat; ++i) {
        RunningSearch running;
        startSearch(running, search, query, {});
        std::this_thread::sleep_for(moments.next());
        writeWaits.push_back(writePaper());
        if (running.done.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
            ++writesDuringSearch;
        running.done.wait();
    }

    // A newer search started at a random moment of an older one: how long
    // until the older one's statement has stopped.
    std::vector<double> stopTimes;
    int olderFinishedFirst = 0;
    for (int i = 0; i < repeat; ++i) {
        LatestRequest searches;
        RunningSearch older;
        startSearch(older, search, query, searches.start().stopToken());
        std::this_thread::sleep_for(moments.next());
        RunningSearch newer;
        const Clock::time_point newerStart = Clock::now();
        startSearch(newer, search, query, searches.start().stopToken());
        older.done.wait();
        const double stopMs = std::chrono::duration<double, std::milli>(older.stopped - newerStart).count();
        if (stopMs < 0)
            ++olderFinishedFirst; // nothing left to stop
        stopTimes.push_back(std::max(0.0, stopMs));
        searches.supersede(); // the newer one is not measured
        newer.done.wait();
    }
    const LatencyStats stops = LatencyStats::of(stopTimes);

    return {{"mode", "contention"},
            {"data", utf8(*arguments.data)},
            {"papers", figures.papers},
            {"chunks", figures.chunks},
            {"query", utf8(query)},
            {"match", utf8(NativeSearchService::buildMatchQuery(query))},
            {"results", results},
            {"repeat", repeat},
            {"search_ms", rounded(searchAlone.p50)},
            {"write_alone_ms", p50p95Max(LatencyStats::of(writeAloneTimes))},
            {"write_wait_ms", p50p95Max(LatencyStats::of(writeWaits))},
            {"writes_during_search", writesDuringSearch},
            {"superseded_stop_ms", {{"p50", rounded(stops.p50)}, {"max", rounded(stops.max)}}},
            {"older_finished_first", olderFinishedFirst}};
}

} // namespace quarrylume::bench
