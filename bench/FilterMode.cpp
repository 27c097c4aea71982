/*
 * Times how long the library list takes to come back filtered, through the same view model that
 * holds the list. The papers are loaded once, the filter text is set once, and then filteredPapers
 * is read repeatedly; loading and setting the text stay outside the timing. The result gives the
 * median and 95th percentile, with the sizes of the full and the filtered list.
 */
#include "BenchLibrary.h"
#include "JsonText.h"
#include "LatencyStats.h"
#include "Modes.h"

#include "library/LibraryServices.h"
#include "library/LibraryViewModel.h"
#include "model/Error.h"

#include <QCoroTask>

namespace quarrylume::bench {

namespace {

constexpr int DEFAULT_REPEAT = 30;

} // namespace

nlohmann::ordered_json runFilterMode(const BenchArguments &arguments)
{
    if (!arguments.data)
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("filter needs --data DATA"));
    if (!arguments.filter)
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("filter needs --filter TEXT"));
    const int repeat = arguments.repeat.value_or(DEFAULT_REPEAT);

    // The All Papers load mirrors the list: into the recording back end.
    BenchLibrary bench(*arguments.data);
    // Declared before the view model, as bench is, so both are destroyed after it.
    WorkerPools pools;
    LibraryViewModel vm(LibraryServices{
        .library = bench.library,
        .search = bench.search,
        .spotlight = bench.spotlight,
        .pools = pools,
        .settings = LibrarySettings(),
        .indexFile = [](const QString &, std::stop_token) -> Paper {
            // The services need an import function, but this mode has no use for one, so a call
            // would be an error.
            throw Error(QStringLiteral("Bench"), 2, QStringLiteral("no import in this mode"));
        },
    });
    // Blocks until the coroutine ends, running an event loop meanwhile, so that the list is
    // complete before it is filtered.
    QCoro::waitFor(vm.loadPapers());
    // The view model keeps a load failure as a message; it is thrown here so that a failed load is
    // not timed.
    if (vm.errorMessage())
        throw Error(QStringLiteral("Bench"), 4, *vm.errorMessage());
    vm.setQueryText(*arguments.filter);

    // One untimed read, then the timed ones, as a keystroke reads the list.
    qsizetype kept = vm.filteredPapers().size();
    std::vector<double> reads;
    for (int i = 0; i < repeat; ++i) {
        const Clock::time_point start = Clock::now();
        kept = vm.filteredPapers().size();
        reads.push_back(millisecondsSince(start));
    }
    const LatencyStats stats = LatencyStats::of(reads);
    return {{"mode", "filter"},
            {"data", utf8(*arguments.data)},
            {"filter", utf8(*arguments.filter)},
            {"papers", vm.papers().size()},
            {"kept", kept},
            {"repeat", repeat},
            {"read_ms", {{"p50", rounded(stats.p50)}, {"p95", rounded(stats.p95)}}}};
}

} // namespace quarrylume::bench
