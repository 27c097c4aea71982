#pragma once

// Internal to the pdf layer.

#include "pdf/TextLine.h"

#include <vector>

namespace quarrylume::pdf {

// Joins words hyphenated at a line end: when a line ends in a letter and a
// hyphen (U+002D, U+2010 or a soft hyphen U+00AD) and the next line starts
// with a lower-case letter, the hyphen goes and the next line's first word
// moves up to complete the word (its characters keep their boxes and are
// marked as on the next page line); the rest of the next line stays a line of
// its own, and a line left empty goes. Hyphens inside a line ("self-attention")
// and a line end before a capital or a digit are kept.
void joinHyphenatedWords(std::vector<TextLine> &lines);

} // namespace quarrylume::pdf
