#pragma once

#include "reader/OutlineElement.h"

#include <QList>
#include <QSizeF>

namespace quarrylume {

namespace pdf {
class Document;
}

// What a reader shows of a document besides its pages' pictures: every
// page's size and the outline. Reading it touches every page, which takes
// long for a long document, so it is read on a worker (from the worker's own
// document) and handed to the GUI thread with the document opened there.
struct DocumentLayout {
    QList<QSizeF> pageSizes;
    QList<OutlineElement> outline;

    // Reads it on the thread that owns `document`.
    static DocumentLayout read(const pdf::Document &document);
};

} // namespace quarrylume
