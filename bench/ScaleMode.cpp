// Grows a copy of an imported library to N papers by writing the corpus's
// papers again under new ids through the indexer's write transaction, and
// shows whether one more paper costs the same at 10%, 50% and 100% of N.
#include "BareStatement.h"
#include "BenchEnvironment.h"
#include "JsonText.h"
#include "LatencyStats.h"
#include "LibraryFigures.h"
#include "Modes.h"
#include "PeakRss.h"
#include "SearchTiming.h"
#include "SourceCorpus.h"
#include "WriteBreakdown.h"

#include "indexing/PDFIndexer.h"
#include "mirror/CoreSpotlightIndexer.h"
#include "mirror/RecordingSearchIndex.h"
#include "model/Console.h"
#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <map>

namespace quarrylume::bench {

namespace {

// The timed runs per query when the arguments give no repeat count.
constexpr int DEFAULT_REPEAT = 20;
// Used only when the arguments name no query; the set goes from a single letter through longer
// words to a phrase and a NEAR expression.
const QStringList DEFAULT_QUERIES = {QStringLiteral("t"), QStringLiteral("pro"), QStringLiteral("docum"),
                                     QStringLiteral("\"the user\""), QStringLiteral("NEAR(font size, 5)")};

// One paper's write: its whole time, the number of chunks it wrote, and the time of each kind of
// statement in it.
struct WriteSample {
    double ms = 0;
    qint64 chunks = 0;
    WriteBreakdown::Parts parts;
};

// The writes of the last `window` papers up to library size `papers`.
nlohmann::ordered_json summarise(qint64 papers, const std::vector<WriteSample> &samples, std::size_t window)
{
    // There can be fewer samples than the window: a corpus of 80 grown to 1000 has its first mark
    // at 100, after only 20 writes. The caller adds a sample before it asks for a summary, so the
    // count is at least 1 in the divisions below.
    const std::size_t count = std::min(window, samples.size());
    std::vector<double> ms;
    double totalMs = 0;
    qint64 totalChunks = 0;
    std::map<QString, double> parts;
    // The newest samples are at the end: with 500 samples and a window of 80, the loop reads 420
    // to 499.
    for (std::size_t i = samples.size() - count; i < samples.size(); ++i) {
        ms.push_back(samples[i].ms);
        totalMs += samples[i].ms;
        totalChunks += samples[i].chunks;
        for (const auto &[label, partMs] : samples[i].parts)
            parts[label] += partMs;
    }
    nlohmann::ordered_json statements = nlohmann::ordered_json::object();
    // Divided by all the papers of the window, not by those that ran the statement, so one that
    // ran for half of them shows half its usual time.
    for (const auto &[label, partMs] : parts)
        statements[utf8(label)] = rounded(partMs / double(count));
    const LatencyStats stats = LatencyStats::of(ms);
    return {{"papers", papers},
            {"window", count},
            {"mean_ms_per_paper", rounded(totalMs / double(count))},
            {"p50_ms", rounded(stats.p50)},
            {"p95_ms", rounded(stats.p95)},
            {"mean_chunks_per_paper", rounded(double(totalChunks) / double(count))},
            {"ms_per_chunk", totalChunks > 0 ? rounded(totalMs / double(totalChunks)) : 0.0},
            {"mean_ms_per_statement", statements}};
}

// A consistent copy of the library file, whatever its write-ahead log holds.
void copyLibrary(const QString &from, const QString &to)
{
    const BareConnection source(from);
    // VACUUM INTO refuses a target that already has content, so this may only run when there is no
    // library in the output folder yet.
    source.run(QStringLiteral("VACUUM INTO ?"), {to});
}

} // namespace

nlohmann::ordered_json runScaleMode(const BenchArguments &arguments)
{
    if (!arguments.data || !arguments.papers)
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("scale needs --data DATA and --papers N"));
    const QString sourceDb = applicationFolderIn(*arguments.data) + QStringLiteral("/library.db");
    if (!QFileInfo(sourceDb).isFile())
        throw Error(QStringLiteral("Bench"), 4, QStringLiteral("no library at ") + sourceDb);
    // absolutePath drops a trailing slash, so "/data/lib/" gives "/data/lib-scale" beside the
    // source and not a folder inside it.
    const QString out = arguments.out.value_or(QDir(*arguments.data).absolutePath() + QStringLiteral("-scale"));
    const QString folder = applicationFolderIn(out);
    const QString targetDb = folder + QStringLiteral("/library.db");
    // Noted before anything is written: once the copy is made, the file exists in a fresh run as
    // well as in a resumed one.
    const bool grown = QFileInfo::exists(targetDb);
    if (grown && !arguments.resume)
        throw Error(QStringLiteral("Bench"), 4,
                    QStringLiteral("not a fresh output folder (--resume grows it further): ") + folder);
    QDir().mkpath(folder);

    // The originals come from the source library even when a grown one is resumed, so copies are
    // never made from copies.
    const SourceCorpus corpus = SourceCorpus::load(sourceDb);
    if (corpus.size() == 0)
        throw Error(QStringLiteral("Bench"), 4, QStringLiteral("the library has no papers: ") + sourceDb);
    const qint64 target = *arguments.papers;
    // The copied library already holds the whole corpus, so a target at or below its size would
    // leave nothing to write.
    if (target <= corpus.size())
        throw Error(QStringLiteral("Bench"), 2,
                    QStringLiteral("--papers must exceed the library's ") + QString::number(corpus.size()) + " papers");
    if (!grown)
        copyLibrary(sourceDb, targetDb);

    RecordingSearchIndex mirrorBackend; // writes of records never reach the mirror
    const CoreSpotlightIndexer spotlight(mirrorBackend);
    // Opened only after the copy is in place, since the copy needs a library.db that does not
    // exist yet.
    DatabaseManager db(folder);
    const NativeLibraryService library(db, spotlight);
    const NativeSearchService search(db, library);
    const PDFIndexer indexer(db, library, spotlight, folder);

    WriteBreakdown breakdown;
    // Every statement the database runs from here on is noted in the breakdown, including reads
    // outside the writes; start() before each write drops those.
    db.setStatementObserver([&breakdown](const QString &sql, const SqlParams &) { breakdown.saw(sql); });

    // Counted in the target library, so a resumed run includes the copies written earlier.
    const qint64 start = LibraryFigures::of(db).papers;
    if (target <= start)
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("the library at ") + folder + " already has "
                                                   + QString::number(start) + " papers");
    // A library grown from this corpus holds at least all its originals, so a smaller count means
    // it came from elsewhere.
    if (start < corpus.size())
        throw Error(QStringLiteral("Bench"), 4, QStringLiteral("not a library grown from this corpus: ") + folder);
    // Rounded up, so that a small target still has marks of at least 1: a target of 1234 gives
    // 124, 617 and 1234.
    const std::vector<qint64> marks = {qint64(std::ceil(double(target) * 0.1)), qint64(std::ceil(double(target) * 0.5)),
                                       target};
    const auto window = std::size_t(corpus.size()); // one round of the corpus: the same mix of paper sizes
    std::vector<WriteSample> samples;
    samples.reserve(std::size_t(target - start));
    nlohmann::ordered_json writes = nlohmann::ordered_json::array();
    const Clock::time_point growStart = Clock::now();
    for (qint64 papers = start + 1; papers <= target; ++papers) {
        // Copies are numbered from the size of the corpus, so a resumed run goes on where the last one stopped.
        const qint64 ordinal = papers - corpus.size() - 1;
        // The corpus is gone through in rounds. With 80 originals, paper 81 has ordinal 0 and is
        // copy 1 of original 0; paper 161 has ordinal 80 and is copy 2 of original 0. The record
        // is built before the clock starts, so hashing and copying do not count as write time.
        const PDFIndexer::PaperRecord record = corpus.copyOf(ordinal % corpus.size(), ordinal / corpus.size() + 1);
        breakdown.start();
        const Clock::time_point writeStart = Clock::now();
        indexer.writePaperRecords(record);
        const double ms = millisecondsSince(writeStart);
        // finish() ends the last statement's time at the moment it is called, so it has to follow
        // the write directly; the total was taken just before it.
        samples.push_back({ms, record.chunks.size(), breakdown.finish()});
        // A mark is summarised right after its own paper is written, so its window holds no later
        // writes.
        if (std::find(marks.begin(), marks.end(), papers) != marks.end()) {
            writes.push_back(summarise(papers, samples, window));
            printLine(QStringLiteral("scale: ") + QString::fromStdString(writes.back().dump())); // kept if the run dies
        }
        if (papers % 500 == 0)
            printLine(QStringLiteral("scale: ") + QString::number(papers) + QStringLiteral(" papers, last write ")
                      + QString::number(ms, 'f', 1) + QStringLiteral(" ms"));
    }
    // This also covers building the records and printing progress, so it is more than the sum of
    // the write times.
    const double growSeconds = secondsSince(growStart);
    // The observer has to go before the searches: measureSearch sets its own on the same database
    // while it captures statements.
    db.setStatementObserver({});

    // Marks the loop never reached are added after the measured ones, so the list need not ascend:
    // resuming from 600 towards 1000 gives 1000 first, then the notes for 100 and 500.
    for (const qint64 mark : marks) {
        if (mark <= start)
            writes.push_back({{"papers", mark}, {"note", "not written: the library already had more papers"}});
    }

    // Opened on the grown file once the writes are over, for the timings that bypass the store.
    const BareConnection bare(targetDb);
    const int repeat = arguments.repeat.value_or(DEFAULT_REPEAT);
    nlohmann::ordered_json queries = nlohmann::ordered_json::array();
    // No paper is named here, so the in-paper search uses the best result of each query.
    for (const QString &query : arguments.queries.isEmpty() ? DEFAULT_QUERIES : arguments.queries)
        queries.push_back(measureSearch(db, search, bare, query, repeat, std::nullopt));

    // Read again after the growth, so the reported counts are what the database holds and not what
    // was asked for.
    const LibraryFigures figures = LibraryFigures::of(db);
    return {{"mode", "scale"},
            {"data", utf8(*arguments.data)},
            {"out", utf8(out)},
            {"corpus_papers", corpus.size()},
            {"start_papers", start},
            {"papers", figures.papers},
            {"chunks", figures.chunks},
            {"db_bytes", figures.dbBytes},
            {"grow_seconds", rounded(growSeconds)},
            {"writes", writes},
            {"repeat", repeat},
            {"queries", queries},
            {"peak_rss_mb", rounded(peakRssMb())}};
}

} // namespace quarrylume::bench
