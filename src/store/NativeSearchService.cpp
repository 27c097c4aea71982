/*
 * Runs full-text searches over paper chunks, across the library or inside one paper. Both searches
 * turn the user's text into a MATCH expression, return at once when it is empty, and query on a
 * read connection with a stop token. The library search then loads the papers of its hits through
 * the library service and folds the chunk rows into one result per paper, while the in-paper
 * search returns passages in row order. A failed search query is printed and gives an empty list,
 * whereas a cancellation reaches the caller.
 */
#include "store/NativeSearchService.h"

#include "model/Console.h"
#include "model/Error.h"
#include "model/Paper.h"
#include "store/DatabaseManager.h"
#include "store/MatchQueryBuilder.h"
#include "store/NativeLibraryService.h"
#include "store/PaperChunkSearch.h"
#include "store/SqlValue.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace quarrylume {

namespace {

// At most 50 chunks, best (lowest bm25) first; snippets of up to 10 tokens
// with every matched term and every cut end marked by "...".
const QString LIBRARY_SEARCH_SQL = QStringLiteral(
    "    SELECT paper_id, page_num,\n"
    "           snippet(fts_papers, 2, '...', '...', '...', 10) as snippet,\n"
    "           bm25(fts_papers) as rank\n"
    "    FROM fts_papers\n"
    "    WHERE fts_papers MATCH ?\n"
    "    ORDER BY rank\n"
    "    LIMIT 50");

// Rows are read by name, so these must match the columns and aliases of the query above. The
// in-paper rows are read by the same page and snippet names.
const QString PAPER_ID = QStringLiteral("paper_id");
const QString PAGE_NUM = QStringLiteral("page_num");
const QString SNIPPET = QStringLiteral("snippet");
const QString RANK = QStringLiteral("rank");

// Keeps the order of first appearance. The library query returns at most 50 rows, so the ids fit
// in one batch of the paper lookup.
QStringList distinctPaperIds(const SqlRows &rows)
{
    QStringList ids;
    QSet<QString> seen;
    for (const SqlRow &row : rows) {
        const std::optional<QString> id = rowText(row, PAPER_ID);
        if (id && !seen.contains(*id)) {
            seen.insert(*id);
            ids.append(*id);
        }
    }
    return ids;
}

// bm25 is lower for better matches; the score is higher for better matches.
double scoreOf(const SqlRow &row)
{
    // A rank of -5 gives 1.05 and a rank of -2 gives 1.02; a missing rank counts as 0 and gives 1.
    return rowDouble(row, RANK).value_or(0) / -100 + 1;
}

// One result per paper in one pass over the rows (best chunk first); rows
// whose paper is gone (chunks left behind by a deleted paper) are skipped.
QList<SearchResult> groupByPaper(const SqlRows &rows, const QHash<QString, Paper> &papers)
{
    QList<SearchResult> results;
    // Holds positions in the result list rather than pointers, because appending may move the
    // elements.
    QHash<QString, qsizetype> resultOfPaper;
    for (const SqlRow &row : rows) {
        const std::optional<QString> paperId = rowText(row, PAPER_ID);
        if (!paperId)
            continue;
        const auto paper = papers.constFind(*paperId);
        if (paper == papers.constEnd())
            continue;
        const Passage passage{rowText(row, SNIPPET).value_or(QString()), rowInteger(row, PAGE_NUM).value_or(1)};
        const double score = scoreOf(row);

        const auto existing = resultOfPaper.constFind(*paperId);
        if (existing == resultOfPaper.constEnd()) {
            resultOfPaper.insert(*paperId, results.size());
            results.append(SearchResult{*paperId, paper->title, paper->filepath, paper->coverPath, {passage}, score});
            continue;
        }
        SearchResult &result = results[*existing];
        // Skipping the score as well loses nothing: rows arrive best first, so the paper already
        // has a score at least as high.
        if (result.passages.contains(passage))
            continue;
        result.passages.append(passage);
        result.score = std::max(result.score, score);
    }
    // The stable sort leaves papers with equal scores in the order of their first rows.
    std::stable_sort(results.begin(), results.end(),
                     [](const SearchResult &a, const SearchResult &b) { return a.score > b.score; });
    return results;
}

} // namespace

NativeSearchService::NativeSearchService(DatabaseManager &db, const NativeLibraryService &library)
    : m_db(db), m_library(library)
{
}

NativeSearchService &NativeSearchService::shared()
{
    static NativeSearchService instance(DatabaseManager::shared(), NativeLibraryService::shared());
    return instance;
}

QString NativeSearchService::buildMatchQuery(const QString &userText)
{
    return matchquery::buildMatchQuery(userText);
}

QList<SearchResult> NativeSearchService::search(const QString &userText, const std::stop_token &stop) const
{
    const QString expression = buildMatchQuery(userText);
    if (expression.isEmpty())
        return {};
    SqlRows rows;
    try {
        rows = m_db.onReadConnection(
            stop, [&](const DatabaseTurn &turn) { return turn.query(LIBRARY_SEARCH_SQL, {expression}); });
    } catch (const Cancelled &) {
        throw; // superseded, not failed
    } catch (const Error &error) {
        // A leading NOT ends up here: "not graph" becomes "NOT graph*", which FTS5 rejects, so the
        // user sees no results instead of an error.
        printLine(QStringLiteral("NativeSearchService: FTS query failed for '") + expression + QStringLiteral("': ")
                  + error.fullDescription());
        return {};
    }
    // One batched read for all papers of the hits; its failure is the caller's.
    const QHash<QString, Paper> papers = m_library.fetchPapersByIds(distinctPaperIds(rows));
    // The papers were read in a later statement than the chunks, so one may have been deleted in
    // between; its rows are then skipped.
    return groupByPaper(rows, papers);
}

QList<Passage> NativeSearchService::searchInPaper(const QString &paperId, const QString &userText,
                                                 const std::stop_token &stop) const
{
    const QString expression = buildMatchQuery(userText);
    if (expression.isEmpty())
        return {};
    SqlRows rows;
    try {
        rows = m_db.onReadConnection(stop, [&](const DatabaseTurn &turn) {
            // One snapshot: the paper's range and chunks are read as they stood together.
            SqlRows found;
            turn.transaction([&](const DatabaseTurn &inside) { found = searchPaperChunks(inside, paperId, expression); });
            return found;
        });
    } catch (const Cancelled &) {
        // Passed on so that the caller can tell a superseded search from one that found nothing.
        throw;
    } catch (const Error &error) {
        printLine(QStringLiteral("NativeSearchService: in-paper FTS query failed for '") + expression
                  + QStringLiteral("': ") + error.fullDescription());
        return {};
    }
    // No scoring, sorting or merging happens here; the order is the one searchPaperChunks
    // returned.
    QList<Passage> passages;
    for (const SqlRow &row : rows) {
        const std::optional<QString> snippet = rowText(row, SNIPPET);
        const std::optional<qint64> page = rowInteger(row, PAGE_NUM);
        // Unlike the library search, which falls back to page 1 and an empty snippet, a row
        // lacking either value is dropped.
        if (snippet && page)
            passages.append(Passage{*snippet, *page});
    }
    return passages;
}

} // namespace quarrylume
