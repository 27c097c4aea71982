#include "SearchTiming.h"

#include "BareStatement.h"
#include "JsonText.h"
#include "LatencyStats.h"

#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "store/NativeSearchService.h"

#include <functional>

namespace quarrylume::bench {

namespace {

// The statements of NativeSearchService, word for word.
const QString LIBRARY_SEARCH_SQL = QStringLiteral(
    "    SELECT paper_id, page_num,\n"
    "           snippet(fts_papers, 2, '...', '...', '...', 10) as snippet,\n"
    "           bm25(fts_papers) as rank\n"
    "    FROM fts_papers\n"
    "    WHERE fts_papers MATCH ?\n"
    "    ORDER BY rank\n"
    "    LIMIT 50");

const QString IN_PAPER_SEARCH_SQL = QStringLiteral(
    "    SELECT page_num,\n"
    "           snippet(fts_papers, 2, '...', '...', '...', 10) as snippet\n"
    "    FROM fts_papers\n"
    "    WHERE paper_id = ? AND fts_papers MATCH ?\n"
    "    ORDER BY page_num ASC\n"
    "    LIMIT 100");

// Runs `call` once untimed, then `repeat` timed times.
nlohmann::ordered_json timed(int repeat, const std::function<void()> &call)
{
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

// The bare statement's row count and timings; null for an empty expression
// (the service runs nothing then), the error text when the statement fails.
nlohmann::ordered_json timedBare(int repeat, const std::function<qint64()> &statement, const QString &expression)
{
    if (expression.isEmpty())
        return nullptr;
    try {
        qint64 rows = 0;
        nlohmann::ordered_json timing = timed(repeat, [&] { rows = statement(); });
        nlohmann::ordered_json result = {{"rows", rows}};
        result.update(timing);
        return result;
    } catch (const Error &error) {
        return {{"error", utf8(error.description())}};
    }
}

} // namespace

nlohmann::ordered_json measureSearch(DatabaseManager &db, const NativeSearchService &search, const BareConnection &bare,
                                     const QString &query, int repeat, const std::optional<QString> &paperId)
{
    const QString expression = NativeSearchService::buildMatchQuery(query);
    nlohmann::ordered_json result = {{"query", utf8(query)}, {"match", utf8(expression)}};

    QList<SearchResult> results;
    nlohmann::ordered_json service = timed(repeat, [&] { results = search.search(query); });
    qsizetype passages = 0;
    for (const SearchResult &hit : results)
        passages += hit.passages.size();
    result["search"] = {{"results", results.size()}, {"passages", passages}};
    result["search"].update(service);

    if (expression.isEmpty()) {
        result["search_store"] = nullptr;
    } else {
        SqlRows storeRows;
        nlohmann::ordered_json store = timed(repeat, [&] { storeRows = db.query(LIBRARY_SEARCH_SQL, {expression}); });
        result["search_store"] = {{"rows", storeRows.size()}};
        result["search_store"].update(store);
    }

    result["search_bare"] = timedBare(repeat, [&] { return bare.run(LIBRARY_SEARCH_SQL, {expression}); }, expression);

    const std::optional<QString> paper = paperId ? paperId
        : results.isEmpty()                      ? std::nullopt
                                                 : std::optional<QString>(results.first().paperId);
    if (!paper) {
        result["in_paper"] = nullptr;
        result["in_paper_bare"] = nullptr;
        return result;
    }
    QList<Passage> inPaper;
    nlohmann::ordered_json service2 = timed(repeat, [&] { inPaper = search.searchInPaper(*paper, query); });
    result["in_paper"] = {{"paper_id", utf8(*paper)}, {"passages", inPaper.size()}};
    result["in_paper"].update(service2);

    result["in_paper_bare"] =
        timedBare(repeat, [&] { return bare.run(IN_PAPER_SEARCH_SQL, {*paper, expression}); }, expression);
    return result;
}

} // namespace quarrylume::bench
