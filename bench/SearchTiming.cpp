/*
 * Times one query on several paths: through the search service, through the store's read
 * connection and on a bare sqlite3 connection. measureSearch first runs the service under capture
 * to learn its SQL, then times the service without an observer and replays the captured statements
 * on the other paths. The gaps between the figures thus show what the layers and the service's own
 * reads cost. The in-paper search follows the same course but has no store path.
 */
#include "SearchTiming.h"

#include "BareStatement.h"
#include "JsonText.h"
#include "LatencyStats.h"
#include "StatementCapture.h"

#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "store/NativeSearchService.h"

#include <functional>

namespace quarrylume::bench {

namespace {

// Runs `call` once untimed, then `repeat` timed times.
nlohmann::ordered_json timed(int repeat, const std::function<void()> &call)
{
    // The first call is measured apart from the samples, so a slow start does not shift the
    // percentiles.
    const Clock::time_point firstStart = Clock::now();
    call();
    const double first = millisecondsSince(firstStart);
    std::vector<double> samples;
    samples.reserve(std::size_t(repeat));
    for (int i = 0; i < repeat; ++i) {
        const Clock::time_point start = Clock::now();
        call();
        samples.push_back(millisecondsSince(start));
    }
    nlohmann::ordered_json result = {{"first_ms", rounded(first)}};
    result.update(LatencyStats::of(std::move(samples)).toJson());
    return result;
}

// The full-text statements among those of a library search: the paper and
// tag reads that follow are the service's own work, not the statement's.
std::vector<CapturedStatement> fullTextStatements(std::vector<CapturedStatement> statements)
{
    // The spaces and capitals matter: a statement is kept only if MATCH stands in it as a separate
    // upper-case word.
    std::erase_if(statements, [](const CapturedStatement &s) { return !s.sql.contains(QStringLiteral(" MATCH ")); });
    return statements;
}

// The statements run bare `repeat` times: their last one's rows and the
// timings; null when the service ran none (an empty expression), the error
// text when one fails.
nlohmann::ordered_json timedBare(int repeat, const BareConnection &bare, const std::vector<CapturedStatement> &statements)
{
    if (statements.empty())
        return nullptr;
    try {
        qint64 rows = 0;
        nlohmann::ordered_json timing = timed(repeat, [&] { rows = replayBare(bare, statements); });
        // Built only after the timing, because the runs are what fill in rows; before them it is
        // still 0.
        nlohmann::ordered_json result = {{"statements", statements.size()}, {"rows", rows}};
        result.update(timing);
        return result;
    } catch (const Error &error) {
        // A failing replay costs only this entry, and the figures already measured for the query
        // are kept.
        return {{"error", utf8(error.description())}};
    }
}

} // namespace

nlohmann::ordered_json measureSearch(DatabaseManager &db, const NativeSearchService &search, const BareConnection &bare,
                                     const QString &query, int repeat, const std::optional<QString> &paperId)
{
    // This is only for the report and the searches below receive the query text itself.
    const QString expression = NativeSearchService::buildMatchQuery(query);
    nlohmann::ordered_json result = {{"query", utf8(query)}, {"match", utf8(expression)}};

    // Each run overwrites this list, so the counts and the choice of paper below come from the
    // last timed run.
    QList<SearchResult> results;
    const std::vector<CapturedStatement> libraryStatements =
        fullTextStatements(captureStatements(db, [&] { results = search.search(query); }));
    // The capture above has already run this search once, so first_ms here is not the query's very
    // first run on this database.
    nlohmann::ordered_json service = timed(repeat, [&] { results = search.search(query); });
    qsizetype passages = 0;
    for (const SearchResult &hit : results)
        passages += hit.passages.size();
    result["search"] = {{"results", results.size()}, {"passages", passages}};
    result["search"].update(service);

    if (libraryStatements.empty()) {
        result["search_store"] = nullptr;
    } else {
        SqlRows rows;
        nlohmann::ordered_json store = timed(repeat, [&] {
            // All the statements share one turn on the read connection, so a sample includes the
            // cost of getting that turn once. Only the last statement's rows are kept, as in the
            // bare replay.
            rows = db.onReadConnection({}, [&](const DatabaseTurn &turn) {
                SqlRows last;
                for (const CapturedStatement &statement : libraryStatements)
                    last = turn.query(statement.sql, statement.params);
                return last;
            });
        });
        result["search_store"] = {{"rows", rows.size()}};
        result["search_store"].update(store);
    }
    result["search_bare"] = timedBare(repeat, bare, libraryStatements);

    // A given paper wins even when the search found nothing; otherwise the first result supplies
    // it, if there is one.
    const std::optional<QString> paper = paperId ? paperId
        : results.isEmpty()                      ? std::nullopt
                                                 : std::optional<QString>(results.first().paperId);
    // Both keys are still written, as null, so every query's object has the same keys.
    if (!paper) {
        result["in_paper"] = nullptr;
        result["in_paper_bare"] = nullptr;
        return result;
    }
    QList<Passage> inPaper;
    const std::vector<CapturedStatement> inPaperStatements =
        captureStatements(db, [&] { inPaper = search.searchInPaper(*paper, query); });
    nlohmann::ordered_json service2 = timed(repeat, [&] { inPaper = search.searchInPaper(*paper, query); });
    result["in_paper"] = {{"paper_id", utf8(*paper)}, {"passages", inPaper.size()}};
    result["in_paper"].update(service2);
    // All the captured statements are replayed here, but rows counts only those of the last one.
    result["in_paper_bare"] = timedBare(repeat, bare, inPaperStatements);
    return result;
}

} // namespace quarrylume::bench
