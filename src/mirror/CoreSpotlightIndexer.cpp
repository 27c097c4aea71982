/*
 * Mirrors papers into a search index by converting them to items and handing these to a back end.
 * A single paper is sent as a full item, a batch as basic items in one call, and a removal needs
 * only the paper id. Outcomes come back through completions, which print failures and do not pass
 * them to the caller.
 */
#include "mirror/CoreSpotlightIndexer.h"

#include "mirror/DesktopSearchIndex.h"
#include "mirror/SearchIndexItemForPaper.h"
#include "model/Console.h"
#include "model/DataFolder.h"

namespace quarrylume {

CoreSpotlightIndexer::CoreSpotlightIndexer(SearchIndexBackend &backend) : m_backend(backend) {}

CoreSpotlightIndexer &CoreSpotlightIndexer::shared()
{
    // Built before the instance that refers to it, and therefore destroyed after it.
    static DesktopSearchIndex backend(applicationDataFolder());
    static CoreSpotlightIndexer instance(backend);
    return instance;
}

QString CoreSpotlightIndexer::domainIdentifier()
{
    return QStringLiteral("org.quarrylume.papers");
}

void CoreSpotlightIndexer::indexPaper(const Paper &paper) const
{
    // The completion holds its own copy of the id, since it may run after the caller's paper is
    // gone.
    m_backend.indexItems({fullSearchIndexItem(paper, domainIdentifier())},
                         [paperId = paper.id](const std::optional<Error> &error) {
                             if (error) {
                                 printLine(QStringLiteral("CoreSpotlightIndexer: Error indexing paper ") + paperId
                                           + QStringLiteral(": ") + error->description());
                             }
                         });
}

void CoreSpotlightIndexer::indexPapers(const QList<Paper> &papers) const
{
    QList<SearchIndexItem> items;
    items.reserve(papers.size());
    for (const Paper &paper : papers)
        items.append(basicSearchIndexItem(paper, domainIdentifier()));
    // The batch has one completion, so a failure is reported once and names no paper.
    m_backend.indexItems(std::move(items), [](const std::optional<Error> &error) {
        if (error)
            printLine(QStringLiteral("CoreSpotlightIndexer: Error performing batch index: ") + error->description());
    });
}

void CoreSpotlightIndexer::removePaper(const QString &paperId) const
{
    m_backend.deleteItems({paperId}, [paperId](const std::optional<Error> &error) {
        if (error) {
            printLine(QStringLiteral("CoreSpotlightIndexer: Error removing item ") + paperId + QStringLiteral(": ")
                      + error->description());
        }
    });
}

} // namespace quarrylume
