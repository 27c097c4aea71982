#include "store/PaperChunkSearch.h"

#include "store/ChunkRanges.h"
#include "store/DatabaseTurn.h"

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
const QString SEARCH_COPY_SQL = QStringLiteral(
    "    SELECT page_num,\n"
    "           snippet(paper_chunks, 2, '...', '...', '...', 10) as snippet\n"
    "    FROM temp.paper_chunks\n"
    "    WHERE paper_chunks MATCH ?\n"
    "    ORDER BY page_num ASC\n"
    "    LIMIT 100");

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
    turn.execute(FILL_COPY_SQL, {range->first, range->last, paperId});
    return turn.query(SEARCH_COPY_SQL, {expression});
}

} // namespace quarrylume
