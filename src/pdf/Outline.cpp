/*
 * Compares outline items by value, descending through their children as well.
 */
#include "pdf/Outline.h"

namespace quarrylume::pdf {

bool OutlineItem::operator==(const OutlineItem &other) const
{
    return label == other.label && destination == other.destination && children == other.children;
}

} // namespace quarrylume::pdf
