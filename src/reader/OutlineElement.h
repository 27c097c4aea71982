#pragma once

#include "pdf/Outline.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quarrylume {

// One node of a document's outline as the reader lists it.
struct OutlineElement {
    QUuid id; // fresh for every node
    QString label;
    std::optional<pdf::Destination> destination;
    // None for an item without sub-items, so that only items with some expand.
    std::optional<QList<OutlineElement>> children;
};

} // namespace quarrylume
