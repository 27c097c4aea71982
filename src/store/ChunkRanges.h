#pragma once

#include <QString>

#include <optional>

struct sqlite3;

namespace quarrylume {

class DatabaseTurn;

// The rowids of one paper's chunks in fts_papers. A paper's chunks are written
// in one transaction, so they are contiguous; fts_papers cannot index its
// paper_id column, and a rowid range is what lets FTS5 reach one paper's rows
// without scanning the whole table.
struct ChunkRange {
    qint64 first = 0;
    qint64 last = 0;
};

inline constexpr auto CHUNK_RANGES_TABLE = "chunk_ranges";

// Creates the range table and fills it from the chunks already stored, inside
// the caller's transaction. The connection's message when that fails.
std::optional<QString> createChunkRanges(sqlite3 *db);

std::optional<ChunkRange> chunkRangeOf(const DatabaseTurn &turn, const QString &paperId);
// Widens the paper's range to cover `inserted` (rows just written in one turn).
void extendChunkRange(const DatabaseTurn &turn, const QString &paperId, const ChunkRange &inserted);
// Deletes every chunk of the paper, and its range. The paper_id condition stays
// with the range, so a range that is not contiguous never touches another paper.
void deletePaperChunks(const DatabaseTurn &turn, const QString &paperId);

} // namespace quarrylume
