/*
 * Holds the latest bookmark change in one process-wide object and signals listeners when a
 * different one is stored.
 */
#include "model/BookmarkEvents.h"

#include "model/TextRules.h"

namespace quarrylume {

bool operator==(const BookmarkEvents::Change &a, const BookmarkEvents::Change &b)
{
    return text::canonicallyEqual(a.paperId, b.paperId) && a.id == b.id;
}

BookmarkEvents &BookmarkEvents::shared()
{
    static BookmarkEvents instance;
    return instance;
}

void BookmarkEvents::setLastChange(const std::optional<Change> &change)
{
    if (m_lastChange == change)
        return;
    // Stored before the signal, so directly connected slots read the new value.
    m_lastChange = change;
    Q_EMIT lastChangeChanged();
}

} // namespace quarrylume
