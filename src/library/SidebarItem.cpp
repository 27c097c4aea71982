/*
 * Gives sidebar items equality and a matching hash, so that they can serve as keys in hashed
 * containers.
 */
#include "library/SidebarItem.h"

#include "model/TextRules.h"

#include <QHashFunctions>

namespace quarrylume {

bool operator==(const SidebarItem &a, const SidebarItem &b)
{
    return a.kind() == b.kind() && (!a.isTag() || text::canonicallyEqual(a.tagName(), b.tagName()));
}

size_t qHash(const SidebarItem &item, size_t seed)
{
    switch (item.kind()) {
    case SidebarItem::Kind::All:
        return qHashMulti(seed, 0);
    case SidebarItem::Kind::CurrentlyReading:
        return qHashMulti(seed, 1);
    case SidebarItem::Kind::RecentlyImported:
        return qHashMulti(seed, 2);
    case SidebarItem::Kind::Tag:
        break;
    }
    // Hashes the canonical form because equality is canonical too: equal tags must hash alike.
    return qHashMulti(seed, 3, text::canonical(item.tagName()));
}

} // namespace quarrylume
