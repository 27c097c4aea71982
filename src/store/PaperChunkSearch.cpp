#include "store/PaperChunkSearch.h"

#include "store/ChunkRanges.h"
#include "store/DatabaseTurn.h"

#include <algorithm>

namespace quarrylume {

namespace {

// The definition of fts_papers, in the connection's temporary schema: it never
// reaches the library file.
const QString CREATE_COPY_SQL = QStringLiteral(
    "CREATE VIRTUAL TABLE IF NOT EXISTS temp.paper_chunks USING fts5(paper_id UNINDEXED, "
    "page_num UNINDEXED, content, tokenize='unicode61')");
const QString CLEAR_COPY_SQL = QStringLiteral("DELETE FROM temp.paper_chunks");
// Rowids are kept, so rows of one page come out in the order fts_papers gives them.
const QString FILL_COPY_SQL = QStringLiteral(
    "INSERT INTO temp.paper_chunks (rowid, paper_id, page_num, content) "
    "SELECT rowid, paper_id, page_num, content FROM fts_papers "
    "WHERE rowid BETWEEN ? AND ? AND paper_id = ?");
// The lowest page among the paper's chunks not copied yet.
const QString LOWEST_PAGE_AFTER_SQL = QStringLiteral(
    "SELECT min(page_num) AS page FROM fts_papers WHERE rowid BETWEEN ? AND ? AND paper_id = ?");
const QString SEARCH_COPY_SQL = QStringLiteral(
    "    SELECT page_num,\n"
    "           snippet(paper_chunks, 2, '...', '...', '...', 10) as snippet\n"
    "    FROM temp.paper_chunks\n"
    "    WHERE paper_chunks MATCH ?\n"
    "    ORDER BY page_num ASC\n"
    "    LIMIT 100");

constexpr qsizetype RESULT_LIMIT = 100;
constexpr qint64 FIRST_BATCH = 128;

// Whether the rows found so far are already the first RESULT_LIMIT of the
// whole paper: the limit is reached and every chunk not copied yet lies on a
// later page than the last row kept.
bool isComplete(const DatabaseTurn &turn, const SqlRows &rows, const QString &paperId, qint64 from, qint64 to)
{
    if (rows.size() < RESULT_LIMIT)
        return false;
    const std::optional<qint64> lastPage = rowInteger(rows.back(), QStringLiteral("page_num"));
    const SqlRows rest = turn.query(LOWEST_PAGE_AFTER_SQL, {from, to, paperId});
    const SqlValue lowest = rest.empty() ? SqlValue() : rest.front().value(QStringLiteral("page"));
    if (std::holds_alternative<std::monostate>(lowest))
        return true; // nothing of the paper is left
    const std::optional<qint64> lowestRest = rowInteger(rest.front(), QStringLiteral("page"));
    return lastPage && lowestRest && *lowestRest > *lastPage;
}

// Empties the copy when the search is done, also when it failed.
class ClearedCopy {
public:
    explicit ClearedCopy(const DatabaseTurn &turn) : m_turn(turn) {}
    ~ClearedCopy()
    {
        try {
            m_turn.execute(CLEAR_COPY_SQL);
        } catch (...) {
            // The next search clears it before filling it.
        }
    }
    ClearedCopy(const ClearedCopy &) = delete;
    ClearedCopy &operator=(const ClearedCopy &) = delete;

private:
    const DatabaseTurn &m_turn;
};

} // namespace

SqlRows searchPaperChunks(const DatabaseTurn &turn, const QString &paperId, const QString &expression)
{
    const std::optional<ChunkRange> range = chunkRangeOf(turn, paperId);
    if (!range)
        return {}; // a paper without chunks
    turn.execute(CREATE_COPY_SQL);
    turn.execute(CLEAR_COPY_SQL);
    const ClearedCopy cleared(turn);
    // Chunks are written in page order, so the first pages usually hold the
    // first hundred hits of a common word: copy in growing batches and stop
    // as soon as the rest cannot change the answer.
    qint64 copiedTo = range->first - 1;
    for (qint64 batch = FIRST_BATCH;; batch *= 2) {
        const qint64 to = std::min(range->last, copiedTo + batch);
        turn.execute(FILL_COPY_SQL, {copiedTo + 1, to, paperId});
        copiedTo = to;
        SqlRows rows = turn.query(SEARCH_COPY_SQL, {expression});
        if (copiedTo == range->last || isComplete(turn, rows, paperId, copiedTo + 1, range->last))
            return rows;
    }
}

} // namespace quarrylume
