#pragma once

#include "mirror/SearchIndexItem.h"
#include "model/Error.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace quarrylume {

// Where mirrored items go. Both operations return at once; the completion runs
// later, on a thread of the back end's choosing, with the failure if there was one.
class SearchIndexBackend {
public:
    using Completion = std::function<void(const std::optional<Error> &)>;

    virtual ~SearchIndexBackend();

    // Adds the items, replacing any item with the same unique identifier.
    virtual void indexItems(QList<SearchIndexItem> items, Completion done) = 0;
    // Removes the items with these unique identifiers, in any domain.
    virtual void deleteItems(QStringList identifiers, Completion done) = 0;
};

} // namespace quarrylume
