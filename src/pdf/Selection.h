#pragma once

#include "pdf/StructuredText.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace quarrylume::pdf {

// Text selected on one or more pages: ranges of page texts (UTF-16 offsets
// into StructuredText::text()). A value: copies are independent, and it keeps
// the page texts it refers to alive, so it needs no document and may be used
// on any thread.
class Selection {
public:
    struct Range {
        int pageIndex = 0;
        qsizetype offset = 0;
        qsizetype length = 0;
        bool operator==(const Range &) const = default;
    };

    Selection() = default; // empty

    // The selection of [offset, offset + length) of a page's text; none when
    // the range is empty or not inside the text.
    static std::optional<Selection> fromRange(int pageIndex, std::shared_ptr<const StructuredText> text,
                                              qsizetype offset, qsizetype length);

    bool isEmpty() const { return m_parts.isEmpty(); }
    // The selected texts in document order (by page, then offset), separate
    // ranges joined with '\n'.
    QString string() const;
    // The pages that hold a range, ascending.
    QList<int> pages() const;
    // The smallest rectangle around the selection's characters on that page
    // (page space, see StructuredText); a null rectangle when none is there.
    QRectF boundsForPage(int pageIndex) const;
    // One rectangle per selected line piece on that page, for drawing.
    QList<QRectF> rectsForPage(int pageIndex) const;
    // The ranges in document order; overlapping or touching ranges of one page are one.
    QList<Range> ranges() const;

    // Union: afterwards this selection also covers everything `other` covers.
    void addSelection(const Selection &other);

private:
    struct Part {
        Range range;
        std::shared_ptr<const StructuredText> text;
    };
    void normalise();

    QList<Part> m_parts;
};

} // namespace quarrylume::pdf
