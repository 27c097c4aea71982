#pragma once

#include <QByteArray>

#include <vector>

namespace quarrylume::testing {

// "N 0 R": a reference to object N.
QByteArray pdfReference(int number);

// A whole PDF file: object N is bodies[N - 1], followed by a correct
// cross-reference table and a trailer whose dictionary holds /Size and then
// `trailerEntries` (for example " /Root 1 0 R").
QByteArray pdfFile(const std::vector<QByteArray> &bodies, const QByteArray &trailerEntries);

} // namespace quarrylume::testing
