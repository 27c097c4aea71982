#pragma once

#include "pdf/Document.h"
#include "pdf/Selection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Finding a passage (often a search snippet with "..." markers) on one page
// of a document: first the exact text ignoring case and diacritics, then the
// most compact cluster of its words.
namespace quarrylume::passage {

// Words shorter than this take no part in the word-cluster search.
inline constexpr qsizetype MINIMUM_WORD_LENGTH = 3;
// A later word joins a cluster only this close (points) to the anchor's centre.
inline constexpr double CLUSTER_RADIUS = 200;

// The exact passage, case- and diacritic-insensitively; none when absent or
// when the page has no text.
std::optional<pdf::Selection> findExactSelection(const QString &text, const pdf::Document &document, int pageIndex);

// The significant words of a passage in text order, duplicates kept: the
// pieces between white space, trimmed of non-alphanumerics, of at least
// MINIMUM_WORD_LENGTH user-perceived characters.
QStringList significantWords(const QString &text);

// The most compact cluster of the passage's words on the page, as one
// selection; none when no acceptable cluster exists.
std::optional<pdf::Selection> findPassageSelection(const QString &text, const pdf::Document &document,
                                                   int pageIndex);

// Width plus height of the smallest box around the selections on the page;
// `selections` is not empty.
double selectionSpread(const QList<pdf::Selection> &selections, int pageIndex);

// The exact passage, else its word cluster.
std::optional<pdf::Selection> locatePassage(const QString &text, const pdf::Document &document, int pageIndex);

} // namespace quarrylume::passage
