#include "BenchEnvironment.h"
#include "JsonText.h"
#include "LatencyStats.h"
#include "Modes.h"

#include "library/LibraryServices.h"
#include "library/LibraryViewModel.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"

#include <QCoroTask>
#include <QFileInfo>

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
    const QString folder = applicationFolderIn(*arguments.data);
    if (!QFileInfo(folder + QStringLiteral("/library.db")).isFile())
        throw Error(QStringLiteral("Bench"), 4, QStringLiteral("no library at ") + folder);
    const int repeat = arguments.repeat.value_or(DEFAULT_REPEAT);

    // The All Papers load mirrors the list: into a recording back end here.
    RecordingSearchIndex mirrorBackend;
    const CoreSpotlightIndexer spotlight(mirrorBackend);
    DatabaseManager db(folder);
    const NativeLibraryService library(db, spotlight);
    const NativeSearchService search(db, library);
    WorkerPools pools;
    LibraryViewModel vm(LibraryServices{
        .library = library,
        .search = search,
        .spotlight = spotlight,
        .pools = pools,
        .settings = LibrarySettings(),
        .indexFile = [](const QString &, std::stop_token) -> Paper {
            throw Error(QStringLiteral("Bench"), 2, QStringLiteral("no import in this mode"));
        },
    });
    QCoro::waitFor(vm.loadPapers());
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
