#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace quarrylume {

// The lines `text` takes in `font` when wrapped at word boundaries (inside a
// word only when it is wider than a line) in `width`, at most `maxLines` of
// them (0: as many as it takes). When text is left over, the last line shown
// takes the rest and ends in an ellipsis. Line breaks in the text stay breaks;
// the blanks where a line wraps are not part of it. Empty text takes no line.
QStringList clampedLines(const QString &text, const QFont &font, int width, int maxLines);

} // namespace quarrylume
