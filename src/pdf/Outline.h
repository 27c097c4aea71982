#pragma once

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace quarrylume::pdf {

// Where an outline item leads: a page and, when the file names one, the point
// to show at the top left (page space, see StructuredText).
struct Destination {
    int pageIndex = 0;
    std::optional<QPointF> point;
    bool operator==(const Destination &) const = default;
};

// One node of a document's outline; children in document order.
struct OutlineItem {
    std::optional<QString> label; // none: the item has no title
    std::optional<Destination> destination;
    QList<OutlineItem> children;
    bool operator==(const OutlineItem &other) const;
};

// Items nested deeper than this are left out; an item met a second time (a
// cycle in a damaged file) ends the list it would continue.
inline constexpr int OUTLINE_DEPTH_LIMIT = 64;

} // namespace quarrylume::pdf
