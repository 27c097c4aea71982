#pragma once

#include "mirror/SearchIndexBackend.h"

#include <mutex>

namespace quarrylume {

// A back end that only records what it is asked, for tests. Thread-safe. Runs
// each completion at once on the calling thread, with the failure it was told
// to report (none by default).
class RecordingSearchIndex : public SearchIndexBackend {
public:
    struct Call {
        enum class Kind { Index, Delete };
        Kind kind;
        QList<SearchIndexItem> items; // Index
        QStringList identifiers; // Delete
    };

    void indexItems(QList<SearchIndexItem> items, Completion done) override;
    void deleteItems(QStringList identifiers, Completion done) override;

    // Every later completion reports `error`; nullopt makes them succeed again.
    void setFailure(std::optional<Error> error);

    QList<Call> calls() const;
    // The items of every index call, in call order.
    QList<SearchIndexItem> indexedItems() const;
    // The identifiers of every delete call, in call order.
    QStringList deletedIdentifiers() const;
    void clear();

private:
    std::optional<Error> record(Call call);

    mutable std::mutex m_mutex;
    QList<Call> m_calls;
    std::optional<Error> m_failure;
};

} // namespace quarrylume
