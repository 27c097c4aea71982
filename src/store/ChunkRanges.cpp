/*
 * Maintains the lowest and highest rowid of each paper's full-text rows. The ranges are first
 * computed by grouping fts_papers, then widened after inserts and removed along with the chunks.
 * Deleting depends on the stored range: chunks outside it are not reached.
 */
#include "store/ChunkRanges.h"

#include "store/DatabaseTurn.h"

#include <sqlite3.h>

namespace quarrylume {

std::optional<QString> createChunkRanges(sqlite3 *db)
{
    // sqlite3_exec stops at the first statement that fails, so the ranges are filled in only if
    // the table exists.
    const int result = sqlite3_exec(
        db,
        "CREATE TABLE IF NOT EXISTS chunk_ranges (paper_id TEXT PRIMARY KEY, "
        "first_rowid INTEGER NOT NULL, last_rowid INTEGER NOT NULL);"
        "INSERT OR REPLACE INTO chunk_ranges (paper_id, first_rowid, last_rowid) "
        "SELECT paper_id, MIN(rowid), MAX(rowid) FROM fts_papers WHERE paper_id IS NOT NULL GROUP BY paper_id;",
        nullptr, nullptr, nullptr);
    if (result == SQLITE_OK)
        return std::nullopt;
    return QString::fromUtf8(sqlite3_errmsg(db));
}

std::optional<ChunkRange> chunkRangeOf(const DatabaseTurn &turn, const QString &paperId)
{
    const SqlRows rows = turn.query(
        QStringLiteral("SELECT first_rowid, last_rowid FROM chunk_ranges WHERE paper_id = ?"), {paperId});
    if (rows.empty())
        return std::nullopt;
    const std::optional<qint64> first = rowInteger(rows.front(), QStringLiteral("first_rowid"));
    const std::optional<qint64> last = rowInteger(rows.front(), QStringLiteral("last_rowid"));
    if (!first || !last)
        return std::nullopt;
    return ChunkRange{*first, *last};
}

void extendChunkRange(const DatabaseTurn &turn, const QString &paperId, const ChunkRange &inserted)
{
    // A stored range 10 to 20 and new rows 31 to 35 become 10 to 35, which may now span other
    // papers' rows.
    turn.execute(QStringLiteral("INSERT INTO chunk_ranges (paper_id, first_rowid, last_rowid) VALUES (?, ?, ?) "
                                "ON CONFLICT(paper_id) DO UPDATE SET first_rowid = MIN(first_rowid, excluded.first_rowid), "
                                "last_rowid = MAX(last_rowid, excluded.last_rowid)"),
                 {paperId, inserted.first, inserted.last});
}

void deletePaperChunks(const DatabaseTurn &turn, const QString &paperId)
{
    const std::optional<ChunkRange> range = chunkRangeOf(turn, paperId);
    if (!range)
        return; // every chunk written through insertFTSRows has its range
    // A failure here throws and leaves the range in place; removing the range first could leave
    // chunks that no later call finds.
    turn.execute(QStringLiteral("DELETE FROM fts_papers WHERE rowid BETWEEN ? AND ? AND paper_id = ?"),
                 {range->first, range->last, paperId});
    turn.execute(QStringLiteral("DELETE FROM chunk_ranges WHERE paper_id = ?"), {paperId});
}

} // namespace quarrylume
