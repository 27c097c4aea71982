/*
 * Builds a page's text from its lines in two passes. The first puts each line in logical order and
 * strips unmapped glyphs; lines left empty are then erased and hyphenated words joined across the
 * rest. The second copies the characters into a StructuredText, with a line break between lines
 * but none after the last.
 */
#include "pdf/PageTextBuilder.h"

#include "pdf/Dehyphenation.h"
#include "pdf/RightToLeftText.h"

#include <QChar>

#include <algorithm>

namespace quarrylume::pdf {

namespace {

constexpr char32_t REPLACEMENT = U'\uFFFD';

// Leaves out the glyphs the engine found no Unicode value for, and the spaces
// that leaves at the ends of the line or doubled.
void dropUnmappedGlyphs(TextLine &line)
{
    auto &chars = line.characters;
    // A line without U+FFFD returns untouched, so doubled or outer spaces of its own stay.
    if (std::none_of(chars.cbegin(), chars.cend(), [](const TextCharacter &ch) { return ch.c == REPLACEMENT; }))
        return;
    std::vector<TextCharacter> kept;
    kept.reserve(chars.size());
    for (const TextCharacter &ch : chars) {
        if (ch.c == REPLACEMENT)
            continue;
        const bool space = QChar::isSpace(ch.c);
        // Two spaces around a dropped glyph become one: 'a', space, U+FFFD, space, 'b' gives "a
        // b".
        if (space && (kept.empty() || QChar::isSpace(kept.back().c)))
            continue;
        kept.push_back(ch);
    }
    while (!kept.empty() && QChar::isSpace(kept.back().c))
        kept.pop_back();
    chars = std::move(kept);
}

void append(StructuredText &text, const TextCharacter &ch)
{
    // Must come before the append, because continueOnNextLine() records the current text size as
    // the offset where the next page line starts.
    if (ch.startsPageLine)
        text.continueOnNextLine();
    if (ch.box)
        text.appendCharacter(ch.c, *ch.box);
    else
        text.appendSpace();
}

} // namespace

std::shared_ptr<const StructuredText> buildPageText(std::vector<TextLine> lines)
{
    for (TextLine &line : lines) {
        bringIntoLogicalOrder(line);
        dropUnmappedGlyphs(line);
    }
    // Done before the joining, so that joinHyphenatedWords() gets no line without characters and
    // none ends up as a blank line in the text.
    std::erase_if(lines, [](const TextLine &line) { return line.characters.empty(); });
    joinHyphenatedWords(lines);

    auto text = std::make_shared<StructuredText>();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text->appendLineBreak();
        for (const TextCharacter &ch : lines[i].characters)
            append(*text, ch);
    }
    return text;
}

} // namespace quarrylume::pdf
