#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <cmath>
#include <utility>
#include <vector>

namespace quarrylume::pdf {

// The text of one page with the box of every character, as the engine
// extracted it and then tidied for reading and search. Lines are joined with
// '\n' (also between text blocks); the spaces are the engine's (a tab comes
// out as a space, a gap between words as a space). Ligatures are expanded
// ("ﬁ" gives 'f' and 'i'). Right-to-left runs are in logical (reading)
// order, with a space at each gap between their words. A word hyphenated at
// the end of a line is whole at the end of that line ("jour-" "nals of" gives
// "journals\nof"), its characters keeping their boxes on both lines. Glyphs
// without a Unicode value (U+FFFD) are left out.
//
// Offsets and lengths count UTF-16 code units of text(); both units of a
// character outside the Basic Multilingual Plane carry its box, and only line
// breaks and spaces put in between words have none. Boxes are in
// page space: points, origin at the top-left corner of the page's visible area
// (crop box), y growing downwards, page rotation applied.
class StructuredText {
public:
    StructuredText() = default;

    // Building (the engine's extraction).
    void appendCharacter(char32_t c, const QRectF &box);
    void appendLineBreak(); // a '\n' without a box
    void appendSpace();     // a ' ' without a box, where the engine put none
    // What follows is on the next line of the page although the text goes on
    // without a line break (the rest of a word hyphenated at the line end).
    void continueOnNextLine();

    const QString &text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    // The box of the character that the unit at `offset` belongs to; a null
    // rectangle for a line break or an offset outside the text.
    QRectF boxAt(qsizetype offset) const;
    // The smallest rectangle around the boxes of the range (clamped to the
    // text); a null rectangle when the range holds no box.
    QRectF bounds(qsizetype offset, qsizetype length) const;
    // The same, one rectangle per line of the page the range touches, in
    // text order (a joined hyphenated word gives one on each of its lines).
    QList<QRectF> lineRects(qsizetype offset, qsizetype length) const;

private:
    struct Box {
        float left, top, right, bottom; // NaN: no box
    };
    static bool hasBox(const Box &box) { return !std::isnan(box.left); }
    void appendWithoutBox(char16_t c);
    std::pair<qsizetype, qsizetype> clamped(qsizetype offset, qsizetype length) const;

    QString m_text;
    std::vector<Box> m_boxes;             // one per UTF-16 unit of m_text
    std::vector<qsizetype> m_continuations; // ascending offsets where continueOnNextLine() was called
};

} // namespace quarrylume::pdf
