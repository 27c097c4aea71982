/*
 * Builds a page's text next to a list of boxes, one per UTF-16 unit, so that one offset indexes
 * both. Every append has to extend the two in step. Changes of page line that have no line feed in
 * the text are kept as separate offsets. The range queries clamp their range first, then gather
 * its boxes in an Extent and pass over units without one.
 */
#include "pdf/StructuredText.h"

#include <algorithm>
#include <limits>

namespace quarrylume::pdf {

namespace {

// Starts inside out, with left at plus and right at minus infinity, so the first add() sets all
// four edges and isSet() is false until then.
struct Extent {
    float left = std::numeric_limits<float>::infinity();
    float top = std::numeric_limits<float>::infinity();
    float right = -std::numeric_limits<float>::infinity();
    float bottom = -std::numeric_limits<float>::infinity();

    // Equality counts as set, so a box of zero width is still an extent.
    bool isSet() const { return left <= right; }
    void add(float l, float t, float r, float b)
    {
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
    QRectF rect() const { return isSet() ? QRectF(QPointF(left, top), QPointF(right, bottom)) : QRectF(); }
};

} // namespace

void StructuredText::appendCharacter(char32_t c, const QRectF &box)
{
    const Box stored{static_cast<float>(box.left()), static_cast<float>(box.top()),
                     static_cast<float>(box.right()), static_cast<float>(box.bottom())};
    // A character beyond U+FFFF takes two units; its box is pushed here for one and below for the
    // other, which keeps m_boxes as long as m_text.
    if (QChar::requiresSurrogates(c)) {
        m_text.append(QChar(QChar::highSurrogate(c)));
        m_text.append(QChar(QChar::lowSurrogate(c)));
        m_boxes.push_back(stored);
    } else {
        m_text.append(QChar(static_cast<char16_t>(c)));
    }
    m_boxes.push_back(stored);
}

void StructuredText::appendLineBreak()
{
    appendWithoutBox(u'\n');
}

void StructuredText::appendSpace()
{
    appendWithoutBox(u' ');
}

void StructuredText::appendWithoutBox(char16_t c)
{
    const float none = std::numeric_limits<float>::quiet_NaN();
    m_text.append(QChar(c));
    m_boxes.push_back(Box{none, none, none, none});
}

void StructuredText::continueOnNextLine()
{
    // A second call with nothing appended in between would record the same offset again.
    // lineRects() steps past one entry per offset, so a duplicate would leave it stuck there and
    // miss the later continuations.
    if (m_continuations.empty() || m_continuations.back() != size())
        m_continuations.push_back(size());
}

QRectF StructuredText::boxAt(qsizetype offset) const
{
    if (offset < 0 || offset >= size() || !hasBox(m_boxes[static_cast<size_t>(offset)]))
        return {};
    const Box &b = m_boxes[static_cast<size_t>(offset)];
    return QRectF(QPointF(b.left, b.top), QPointF(b.right, b.bottom));
}

std::pair<qsizetype, qsizetype> StructuredText::clamped(qsizetype offset, qsizetype length) const
{
    const qsizetype begin = std::clamp<qsizetype>(offset, 0, size());
    // The end counts from the offset as given, not from the clamped begin: offset -2 with length 5
    // gives [0, 3). An offset beyond the text gives an empty range at its end.
    const qsizetype end = std::clamp<qsizetype>(offset + std::max<qsizetype>(length, 0), begin, size());
    return {begin, end};
}

QRectF StructuredText::bounds(qsizetype offset, qsizetype length) const
{
    const auto [begin, end] = clamped(offset, length);
    Extent all;
    for (qsizetype i = begin; i < end; ++i) {
        const Box &b = m_boxes[static_cast<size_t>(i)];
        if (hasBox(b))
            all.add(b.left, b.top, b.right, b.bottom);
    }
    return all.rect();
}

QList<QRectF> StructuredText::lineRects(qsizetype offset, qsizetype length) const
{
    const auto [begin, end] = clamped(offset, length);
    QList<QRectF> rects;
    Extent line;
    // Skips the continuations before the range. One exactly at its start is found but closes
    // nothing, as no box has been gathered yet.
    auto continuation = std::lower_bound(m_continuations.cbegin(), m_continuations.cend(), begin);
    for (qsizetype i = begin; i < end; ++i) {
        const bool nextLine = continuation != m_continuations.cend() && *continuation == i;
        if (nextLine)
            ++continuation;
        // The rectangle is closed before this unit's box is added, so the first character after a
        // continuation counts towards the new line. A line without boxes gives no rectangle.
        if (m_text[i] == u'\n' || nextLine) {
            if (line.isSet())
                rects.append(line.rect());
            line = Extent();
        }
        const Box &b = m_boxes[static_cast<size_t>(i)];
        if (hasBox(b))
            line.add(b.left, b.top, b.right, b.bottom);
    }
    // The last line of the range usually has no break after it, so it is closed here.
    if (line.isSet())
        rects.append(line.rect());
    return rects;
}

} // namespace quarrylume::pdf
