#pragma once

#include <QString>

namespace quarrylume {

// Writes one line to standard output. Lines from several threads never mix.
void printLine(const QString &line);

} // namespace quarrylume
