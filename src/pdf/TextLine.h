#pragma once

// Internal to the pdf layer: the lines of a page as the engine gives them,
// before they become a StructuredText.

#include <QRectF>

#include <optional>
#include <vector>

namespace quarrylume::pdf {

struct TextCharacter {
    char32_t c = 0;
    std::optional<QRectF> box; // page space; none: a space put in between words
    float size = 0;            // font size in points; 0 for a space put in
    bool startsPageLine = false; // first character of a joined word's rest, on the next line of the page
};

struct TextLine {
    std::vector<TextCharacter> characters; // in the order the engine gives them
    bool horizontal = true;                // runs left to right across the page (not rotated, not vertical)
};

} // namespace quarrylume::pdf
