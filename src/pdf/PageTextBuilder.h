#pragma once

// Internal to the pdf layer.

#include "pdf/StructuredText.h"
#include "pdf/TextLine.h"

#include <memory>
#include <vector>

namespace quarrylume::pdf {

// The page text made from the engine's lines, in page order: glyphs without a
// Unicode value (U+FFFD) left out, right-to-left lines in logical order,
// hyphenated line ends joined, lines separated by '\n'.
std::shared_ptr<const StructuredText> buildPageText(std::vector<TextLine> lines);

} // namespace quarrylume::pdf
