#pragma once

#include "model/Passage.h"
#include "model/SearchResult.h"

#include <QList>
#include <QString>

#include <stop_token>

namespace quarrylume {

class DatabaseManager;
class NativeLibraryService;

// Full-text search over the chunk table fts_papers: ranked library-wide search
// grouped into one result per paper, and the search inside one paper for the
// reader. The full-text statements run on read-only connections of their own,
// so a long search holds up no write. Stateless and blocking; never call it
// from the GUI thread.
class NativeSearchService {
public:
    NativeSearchService(DatabaseManager &db, const NativeLibraryService &library);

    // The process-wide instance, over the shared database and library service.
    static NativeSearchService &shared();

    // The FTS5 MATCH expression for what the user typed; empty when there is
    // nothing to search.
    static QString buildMatchQuery(const QString &userText);

    // The papers whose chunks match, best first, each with its passages. A
    // failing statement gives an empty list (and a line on standard output);
    // only a failure to read the papers of the hits is thrown, and Cancelled,
    // silently, once `stop` is requested (its statement is interrupted).
    QList<SearchResult> search(const QString &userText, const std::stop_token &stop = {}) const;

    // The passages of one paper that match, in page order. Throws nothing but
    // Cancelled, once `stop` is requested.
    QList<Passage> searchInPaper(const QString &paperId, const QString &userText,
                                 const std::stop_token &stop = {}) const;

private:
    DatabaseManager &m_db;
    const NativeLibraryService &m_library;
};

} // namespace quarrylume
