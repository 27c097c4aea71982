#pragma once

// Internal to the pdf layer.

#include "pdf/TextLine.h"

namespace quarrylume::pdf {

// Writers place right-to-left text in visual order, the glyphs of a line from
// left to right, and the engine gives it so: each word reversed, and words
// separated by a gap rather than a space glyph run together. For a horizontal
// line holding right-to-left characters in that order, this puts a space at
// every gap between glyphs and brings the line into logical order (the
// Unicode bidirectional algorithm over the line, mirrored characters such as
// brackets mirrored back); the boxes move with their characters. A line whose
// right-to-left characters already run from right to left is left as it is.
void bringIntoLogicalOrder(TextLine &line);

} // namespace quarrylume::pdf
