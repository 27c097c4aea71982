/*
 * Keeps a list of the index and delete calls it receives and answers each with a configurable
 * outcome. Both operations go through one recording step, and the queries later filter that list
 * by kind. A single mutex guards the calls and the failure.
 */
#include "mirror/RecordingSearchIndex.h"

namespace quarrylume {

std::optional<Error> RecordingSearchIndex::record(Call call)
{
    std::lock_guard lock(m_mutex);
    m_calls.append(std::move(call));
    // Adding the call and reading the failure share one lock, so the outcome belongs to that
    // moment. The call is recorded even when it is to fail.
    return m_failure;
}

void RecordingSearchIndex::indexItems(QList<SearchIndexItem> items, Completion done)
{
    const std::optional<Error> outcome = record({Call::Kind::Index, std::move(items), {}});
    if (done)
        done(outcome); // outside the lock: a completion may look at the calls
}

void RecordingSearchIndex::deleteItems(QStringList identifiers, Completion done)
{
    const std::optional<Error> outcome = record({Call::Kind::Delete, {}, std::move(identifiers)});
    if (done)
        done(outcome);
}

void RecordingSearchIndex::setFailure(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_failure = std::move(error);
}

QList<RecordingSearchIndex::Call> RecordingSearchIndex::calls() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, which later calls do not change.
    return m_calls;
}

QList<SearchIndexItem> RecordingSearchIndex::indexedItems() const
{
    std::lock_guard lock(m_mutex);
    QList<SearchIndexItem> items;
    for (const Call &call : m_calls) {
        if (call.kind == Call::Kind::Index)
            items.append(call.items);
    }
    return items;
}

QStringList RecordingSearchIndex::deletedIdentifiers() const
{
    std::lock_guard lock(m_mutex);
    QStringList identifiers;
    for (const Call &call : m_calls) {
        if (call.kind == Call::Kind::Delete)
            identifiers.append(call.identifiers);
    }
    return identifiers;
}

void RecordingSearchIndex::clear()
{
    std::lock_guard lock(m_mutex);
    // Forgets the calls only; a failure that was set stays in force.
    m_calls.clear();
}

} // namespace quarrylume
