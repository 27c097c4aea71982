#pragma once

#include "mirror/SearchIndexBackend.h"
#include "model/Paper.h"

#include <QList>
#include <QString>

namespace quarrylume {

// Mirrors papers into the system search index. Every call returns at once;
// failures are written as one line and otherwise ignored. No mutable state:
// safe from any thread.
class CoreSpotlightIndexer {
public:
    explicit CoreSpotlightIndexer(SearchIndexBackend &backend);

    // The instance over the desktop back end in the application's data folder.
    static CoreSpotlightIndexer &shared();

    // The domain of every item this mirror writes.
    static QString domainIdentifier();

    // One full item, with description and (when the year is known) creation date.
    void indexPaper(const Paper &paper) const;
    // One item per paper, without description or creation date, in one call
    // (also for an empty list).
    void indexPapers(const QList<Paper> &papers) const;
    // Deletes the item of that paper, in any domain.
    void removePaper(const QString &paperId) const;

private:
    SearchIndexBackend &m_backend;
};

} // namespace quarrylume
