#pragma once

#include "library/ParsedQuery.h"
#include "model/Paper.h"
#include "model/SearchResult.h"

#include <QList>
#include <QStringList>
#include <QStringView>

namespace quarrylume {

// Names beginning with "_" are reserved and hidden from tag lists.
bool isHiddenTag(QStringView name);

// The file name of a stored path, with its extension; the folders are not part of it.
QString lastPathComponent(const QString &path);

// The papers that pass every field filter of `query` (its free text plays no
// part), in their order; all of them when it has no filter.
QList<Paper> filterPapers(const QList<Paper> &papers, const ParsedQuery &query);

// The results that pass every field filter of `query`. The author and year
// filters judge the paper with the result's id in `papers` (the first one with
// that id); a result whose paper is not there fails them. With
// `onlyListedPapers`, results whose paper is not in `papers` are dropped first.
QList<SearchResult> filterSearchResults(const QList<SearchResult> &results, const QList<Paper> &papers,
                                        const ParsedQuery &query, bool onlyListedPapers);

// The tags, other than hidden ones, of the papers whose id is in `paperIds`,
// each name once, in code-point order of their canonical forms.
QStringList visibleTagNames(const QList<Paper> &papers, const QStringList &paperIds);

} // namespace quarrylume
