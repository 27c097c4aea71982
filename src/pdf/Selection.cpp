/*
 * Keeps a selection as a list of parts, each a range together with shared ownership of its page
 * text. fromRange() checks the range once, so the readers below can slice the text without
 * checking again. addSelection() appends the other's parts and lets normalise() sort and merge
 * them, and the readers rely on that order.
 */
#include "pdf/Selection.h"

#include <algorithm>

namespace quarrylume::pdf {

std::optional<Selection> Selection::fromRange(int pageIndex, std::shared_ptr<const StructuredText> text,
                                              qsizetype offset, qsizetype length)
{
    // Subtracting from the size avoids overflow in offset + length. With a size of 10, offset 8
    // and length 3 are refused as 8 > 7; a length above the size makes the right side negative, so
    // it is refused too.
    if (!text || offset < 0 || length <= 0 || offset > text->size() - length)
        return std::nullopt;
    Selection selection;
    selection.m_parts.append(Part{Range{pageIndex, offset, length}, std::move(text)});
    return selection;
}

QString Selection::string() const
{
    QStringList pieces;
    for (const Part &part : m_parts)
        pieces.append(part.text->text().mid(part.range.offset, part.range.length));
    return pieces.join(u'\n');
}

QList<int> Selection::pages() const
{
    QList<int> pages;
    // Comparing with the last page added is enough to leave out duplicates, because the parts are
    // sorted by page.
    for (const Part &part : m_parts)
        if (pages.isEmpty() || pages.back() != part.range.pageIndex)
            pages.append(part.range.pageIndex);
    return pages;
}

QRectF Selection::boundsForPage(int pageIndex) const
{
    QRectF bounds;
    for (const Part &part : m_parts) {
        if (part.range.pageIndex != pageIndex)
            continue;
        const QRectF partBounds = part.text->bounds(part.range.offset, part.range.length);
        // A range without boxes, such as a lone line break, adds nothing to the bounds.
        if (partBounds.isNull())
            continue;
        bounds = bounds.isNull() ? partBounds : bounds.united(partBounds);
    }
    return bounds;
}

QList<QRectF> Selection::rectsForPage(int pageIndex) const
{
    QList<QRectF> rects;
    for (const Part &part : m_parts)
        if (part.range.pageIndex == pageIndex)
            rects.append(part.text->lineRects(part.range.offset, part.range.length));
    return rects;
}

QList<Selection::Range> Selection::ranges() const
{
    QList<Range> ranges;
    for (const Part &part : m_parts)
        ranges.append(part.range);
    return ranges;
}

void Selection::addSelection(const Selection &other)
{
    m_parts.append(other.m_parts);
    normalise();
}

void Selection::normalise()
{
    // With the parts sorted by offset within a page, the loop below needs to compare each one only
    // with the last merged part.
    std::stable_sort(m_parts.begin(), m_parts.end(), [](const Part &a, const Part &b) {
        return a.range.pageIndex != b.range.pageIndex ? a.range.pageIndex < b.range.pageIndex
                                                      : a.range.offset < b.range.offset;
    });
    QList<Part> merged;
    for (const Part &part : m_parts) {
        if (!merged.isEmpty()) {
            Range &last = merged.back().range;
            // Offsets mean the same thing only within one text object, so ranges of one page taken
            // from two different objects stay separate parts.
            const bool samePage = last.pageIndex == part.range.pageIndex && merged.back().text == part.text;
            // Touching ranges merge as well: [2, 5) and [5, 9) pass as 5 <= 5, and the length
            // becomes max(3, 5 + 4 - 2) = 7. The max keeps the longer end when the later range
            // lies inside the earlier one.
            if (samePage && part.range.offset <= last.offset + last.length) {
                last.length = std::max(last.length, part.range.offset + part.range.length - last.offset);
                continue;
            }
        }
        merged.append(part);
    }
    m_parts = std::move(merged);
}

} // namespace quarrylume::pdf
