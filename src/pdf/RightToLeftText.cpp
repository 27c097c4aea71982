#include "pdf/RightToLeftText.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <QString>

#include <algorithm>
#include <memory>

namespace quarrylume::pdf {

namespace {

// A gap wider than this share of the font size between two glyphs of a
// right-to-left line separates words (the space between glyphs of one word is
// next to nothing; a word space is a fifth of an em or more).
constexpr double WORD_GAP = 0.1;

bool isRightToLeft(char32_t c)
{
    const UCharDirection direction = u_charDirection(static_cast<UChar32>(c));
    return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
}

bool isLeftToRight(char32_t c)
{
    return u_charDirection(static_cast<UChar32>(c)) == U_LEFT_TO_RIGHT;
}

bool isSpace(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

// Whether the line's right-to-left characters were placed from left to right.
bool isInVisualOrder(const TextLine &line)
{
    int rightwards = 0, leftwards = 0;
    const TextCharacter *previous = nullptr;
    for (const TextCharacter &ch : line.characters) {
        if (!isRightToLeft(ch.c) || !ch.box)
            continue;
        if (previous)
            (ch.box->center().x() >= previous->box->center().x() ? rightwards : leftwards) += 1;
        previous = &ch;
    }
    return rightwards > leftwards;
}

void separateWordsAtGaps(TextLine &line)
{
    std::vector<TextCharacter> separated;
    separated.reserve(line.characters.size());
    for (const TextCharacter &ch : line.characters) {
        if (!separated.empty()) {
            const TextCharacter &previous = separated.back();
            if (previous.box && ch.box && !isSpace(previous.c) && !isSpace(ch.c)) {
                const double gap = std::max(ch.box->left() - previous.box->right(),
                                            previous.box->left() - ch.box->right());
                // A font without a size (some Type 3 fonts) is measured by its glyphs' height.
                const double fontSize = std::max(previous.size, ch.size);
                const double size = fontSize > 0 ? fontSize : std::max(previous.box->height(), ch.box->height());
                if (gap > WORD_GAP * size)
                    separated.push_back(TextCharacter{U' ', std::nullopt, 0, false});
            }
        }
        separated.push_back(ch);
    }
    line.characters = std::move(separated);
}

struct BidiCloser {
    void operator()(UBiDi *bidi) const { ubidi_close(bidi); }
};

// The line in the order the bidirectional algorithm shows it; applied to text
// in visual order, that is its logical order.
void reorder(TextLine &line)
{
    int rightToLeft = 0, leftToRight = 0;
    QString units;
    std::vector<size_t> characterOfUnit;
    for (size_t i = 0; i < line.characters.size(); ++i) {
        const char32_t c = line.characters[i].c;
        rightToLeft += isRightToLeft(c);
        leftToRight += isLeftToRight(c);
        const qsizetype before = units.size();
        units.append(QString::fromUcs4(&c, 1));
        characterOfUnit.insert(characterOfUnit.end(), static_cast<size_t>(units.size() - before), i);
    }
    const UBiDiLevel paragraphLevel = rightToLeft > leftToRight ? 1 : 0;

    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UBiDi, BidiCloser> bidi(ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status));
    if (U_FAILURE(status))
        return;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar *>(units.utf16()), static_cast<int32_t>(units.size()),
                  paragraphLevel, nullptr, &status);
    const int32_t runs = ubidi_countRuns(bidi.get(), &status);
    if (U_FAILURE(status))
        return;

    std::vector<TextCharacter> ordered;
    ordered.reserve(line.characters.size());
    for (int32_t run = 0; run < runs; ++run) {
        int32_t start = 0, length = 0;
        const UBiDiDirection direction = ubidi_getVisualRun(bidi.get(), run, &start, &length);
        if (length <= 0)
            continue;
        const size_t first = characterOfUnit[static_cast<size_t>(start)];
        const size_t last = characterOfUnit[static_cast<size_t>(start + length - 1)];
        if (direction == UBIDI_RTL) {
            for (size_t i = last + 1; i-- > first;) {
                TextCharacter ch = line.characters[i];
                ch.c = static_cast<char32_t>(u_charMirror(static_cast<UChar32>(ch.c)));
                ordered.push_back(ch);
            }
        } else {
            for (size_t i = first; i <= last; ++i)
                ordered.push_back(line.characters[i]);
        }
    }
    if (ordered.size() == line.characters.size())
        line.characters = std::move(ordered);
}

} // namespace

void bringIntoLogicalOrder(TextLine &line)
{
    if (!line.horizontal
        || std::none_of(line.characters.cbegin(), line.characters.cend(),
                        [](const TextCharacter &ch) { return isRightToLeft(ch.c); })
        || !isInVisualOrder(line))
        return;
    separateWordsAtGaps(line);
    reorder(line);
}

} // namespace quarrylume::pdf
