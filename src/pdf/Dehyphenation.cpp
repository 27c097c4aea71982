#include "pdf/Dehyphenation.h"

#include <QChar>

#include <algorithm>

namespace quarrylume::pdf {

namespace {

bool isHyphen(char32_t c)
{
    return c == U'-' || c == U'\u2010' || c == U'\u00AD';
}

bool endsHyphenated(const TextLine &line)
{
    const auto &chars = line.characters;
    return chars.size() >= 2 && isHyphen(chars.back().c) && QChar::isLetter(chars[chars.size() - 2].c);
}

bool startsLowerCase(const TextLine &line)
{
    return !line.characters.empty() && QChar::isLower(line.characters.front().c);
}

// Moves the first word of `next` (up to its first space) onto the end of
// `line` in place of the hyphen; the spaces after it go as well.
void moveFirstWord(TextLine &line, TextLine &next)
{
    auto &from = next.characters;
    const auto wordEnd = std::find_if(from.begin(), from.end(), [](const TextCharacter &ch) { return QChar::isSpace(ch.c); });
    const auto restBegin = std::find_if(wordEnd, from.end(), [](const TextCharacter &ch) { return !QChar::isSpace(ch.c); });
    line.characters.pop_back();
    from.front().startsPageLine = true;
    line.characters.insert(line.characters.end(), from.begin(), wordEnd);
    from.erase(from.begin(), restBegin);
}

} // namespace

void joinHyphenatedWords(std::vector<TextLine> &lines)
{
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        while (i + 1 < lines.size() && endsHyphenated(lines[i]) && startsLowerCase(lines[i + 1])) {
            moveFirstWord(lines[i], lines[i + 1]);
            if (!lines[i + 1].characters.empty())
                break;
            // The next line was that one word: when it ended hyphenated too,
            // the word goes on at the start of the line after.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
    }
}

} // namespace quarrylume::pdf
