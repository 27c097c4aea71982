#pragma once

#include "store/SqlValue.h"

#include <QString>

namespace quarrylume {

class DatabaseTurn;

// Runs the in-paper search over a copy of one paper's chunks in a temporary
// FTS5 table of the same definition. FTS5 expands a prefix term over the
// whole index before it looks at any rowid bound, so even a rowid-bound
// MATCH on fts_papers costs as much as the library; over the copy it costs
// what the paper's few dozen chunks cost. Rows (page_num, snippet) and their
// order are those of the statement on fts_papers: a snippet depends only on
// the row's text and the expression, never on other rows.
SqlRows searchPaperChunks(const DatabaseTurn &turn, const QString &paperId, const QString &expression);

} // namespace quarrylume
