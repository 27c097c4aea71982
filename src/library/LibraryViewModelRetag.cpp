// Re-tagging of the whole library with the built-in keyword rules.
#include "library/LibraryViewModel.h"

#include "library/Delay.h"
#include "model/TextRules.h"
#include "store/DatabaseManager.h"

#include <QCoroFuture>
#include <QPointer>
#include <QSet>

namespace quarrylume {

namespace {

const QString SELECT_PAPER_ID = QStringLiteral("SELECT id FROM papers WHERE id = ?");
const QString SELECT_PAPER_TAGS = QStringLiteral("SELECT tag FROM tags WHERE paper_id = ?");
const QString PRUNE_TAG_DEFINITIONS =
    QStringLiteral("DELETE FROM tag_definitions WHERE name NOT IN (SELECT DISTINCT tag FROM tags)");

QSet<QString> tagSet(const QStringList &tags)
{
    QSet<QString> set;
    for (const QString &tag : tags)
        set.insert(text::canonical(tag));
    return set;
}

// What re-tagging one paper found, and did. TagsMoved: its tags changed while
// the new ones were computed, so they are computed again.
enum class RetagStep { Written, Unchanged, Gone, TagsMoved };

// In one turn: the paper must still be stored and carry the tags the new ones
// were computed from; then its tags are replaced when they differ as a set.
RetagStep writeIfStillCurrent(DatabaseManager &db, const QString &id, const QSet<QString> &computedFrom,
                              const QStringList &newTags)
{
    return db.inOneTurn([&](const DatabaseTurn &turn) {
        if (turn.query(SELECT_PAPER_ID, {id}).empty())
            return RetagStep::Gone;
        QStringList current;
        for (const SqlRow &row : turn.query(SELECT_PAPER_TAGS, {id})) {
            if (const std::optional<QString> tag = rowText(row, QStringLiteral("tag")))
                current.append(*tag);
        }
        const QSet<QString> stored = tagSet(current);
        if (stored != computedFrom)
            return RetagStep::TagsMoved;
        if (tagSet(newTags) == stored)
            return RetagStep::Unchanged;
        turn.transaction([&](const DatabaseTurn &inside) { inside.setTags(id, newTags); });
        return RetagStep::Written;
    });
}

// Recomputes one paper's tags from its stored state at this moment and writes
// them when they changed. Reading the PDF happens outside the database turn;
// should the user change the paper's tags meanwhile, it is computed again from
// the new ones. A paper removed meanwhile is left alone.
RetagStep retagOne(const NativeLibraryService &library, const CoreSpotlightIndexer &spotlight,
                   const LibraryServices::RetagTags &retagTags, const QString &id)
{
    for (;;) {
        const std::optional<Paper> paper = library.fetchPaper(id);
        if (!paper)
            return RetagStep::Gone;
        const QStringList newTags = retagTags(*paper);
        const RetagStep step = writeIfStillCurrent(library.db(), id, tagSet(paper->tags), newTags);
        if (step == RetagStep::TagsMoved)
            continue;
        if (step == RetagStep::Written) {
            if (const std::optional<Paper> stored = library.fetchPaper(id))
                spotlight.indexPaper(*stored);
        }
        return step;
    }
}

} // namespace

void LibraryViewModel::startRetag()
{
    if (m_isRetagging)
        return;
    setIsRetagging(true);
    setRetagProgress(0);
    setRetagCount(0);
    setRetagResult(std::nullopt);
    retagAll(); // runs on by itself
}

QCoro::Task<> LibraryViewModel::retagAll()
{
    const QPointer<LibraryViewModel> self(this);
    QCoro::Task<> started = nextEventLoopTurn();
    co_await started;
    if (!self)
        co_return;
    const NativeLibraryService &library = m_services.library;
    const CoreSpotlightIndexer &spotlight = m_services.spotlight;
    const LibraryServices::RetagTags retagTags = m_services.retagTags;

    const auto finish = [this](const QString &result) {
        setRetagResult(result);
        setIsRetagging(false);
        startRefresh();
    };
    const auto fail = [&finish](const Error &error) { finish(QStringLiteral("Retag failed: ") + error.description()); };

    const auto fetching = onDatabasePool([&library] { return library.fetchPapers(); });
    const auto fetched = co_await fetching;
    if (!self)
        co_return;
    if (!fetched.succeeded()) {
        fail(fetched.error());
        co_return;
    }
    const QList<Paper> papers = fetched.value();
    setRetagTotal(papers.size());

    qint64 changed = 0;
    for (const Paper &paper : papers) {
        // Off the GUI thread: it reads the PDF and may wait for a book lookup.
        const auto retagging = runOffThread(m_services.pools.imports(), [&library, &spotlight, retagTags, id = paper.id] {
            return retagOne(library, spotlight, retagTags, id);
        });
        const auto step = co_await retagging;
        if (!self)
            co_return;
        if (!step.succeeded()) {
            fail(step.error());
            co_return;
        }
        if (step.value() == RetagStep::Written)
            ++changed;
        setRetagCount(m_retagCount + 1);
        setRetagProgress(double(m_retagCount) / double(m_retagTotal));
    }

    DatabaseManager &db = library.db();
    const auto pruning = onDatabasePool([&db] { db.execute(PRUNE_TAG_DEFINITIONS); });
    const auto pruned = co_await pruning;
    if (!self)
        co_return;
    if (!pruned.succeeded()) {
        fail(pruned.error());
        co_return;
    }
    finish(QStringLiteral("Retagged %1 of %2 papers.").arg(changed).arg(papers.size()));
}

} // namespace quarrylume
