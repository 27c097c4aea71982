#include "library/LibraryFilters.h"

#include "model/TextRules.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace quarrylume {

namespace {

bool contains(const QString &field, const std::optional<QString> &value)
{
    return text::localizedCaseInsensitiveContains(field, *value);
}

bool passes(const Paper &paper, const ParsedQuery &query)
{
    return (!query.title || contains(paper.title, query.title))
        && (!query.author || contains(paper.authors, query.author))
        && (!query.filename || contains(lastPathComponent(paper.filepath), query.filename))
        && (!query.year || paper.year == query.year);
}

bool passes(const SearchResult &result, const Paper *paper, const ParsedQuery &query)
{
    return (!query.title || contains(result.title, query.title))
        && (!query.author || contains(paper ? paper->authors : QString(), query.author))
        && (!query.filename || contains(lastPathComponent(result.filepath), query.filename))
        && (!query.year || (paper && paper->year == query.year));
}

} // namespace

bool isHiddenTag(QStringView name)
{
    return name.startsWith(u'_');
}

QString lastPathComponent(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == u'/')
        --end;
    if (end == 1 && path[0] == u'/')
        return QStringLiteral("/");
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QList<Paper> filterPapers(const QList<Paper> &papers, const ParsedQuery &query)
{
    if (!query.hasFilters())
        return papers;
    QList<Paper> kept;
    std::copy_if(papers.begin(), papers.end(), std::back_inserter(kept),
                 [&](const Paper &paper) { return passes(paper, query); });
    return kept;
}

QList<SearchResult> filterSearchResults(const QList<SearchResult> &results, const QList<Paper> &papers,
                                        const ParsedQuery &query, bool onlyListedPapers)
{
    if (!onlyListedPapers && !query.hasFilters())
        return results;
    QHash<QString, const Paper *> paperById;
    paperById.reserve(papers.size());
    for (const Paper &paper : papers) {
        if (!paperById.contains(paper.id)) // the first one with an id wins
            paperById.insert(paper.id, &paper);
    }
    QList<SearchResult> kept;
    for (const SearchResult &result : results) {
        const Paper *paper = paperById.value(result.paperId, nullptr);
        if (onlyListedPapers && !paper)
            continue;
        if (passes(result, paper, query))
            kept.append(result);
    }
    return kept;
}

QStringList visibleTagNames(const QList<Paper> &papers, const QStringList &paperIds)
{
    const QSet<QString> visible(paperIds.begin(), paperIds.end());
    QSet<QString> seen; // canonical forms
    QStringList names;
    for (const Paper &paper : papers) {
        if (!visible.contains(paper.id))
            continue;
        for (const QString &tag : paper.tags) {
            if (isHiddenTag(tag))
                continue;
            const QString key = text::canonical(tag);
            if (!seen.contains(key)) {
                seen.insert(key);
                names.append(tag);
            }
        }
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return text::compareCodePoints(a, b) < 0; });
    return names;
}

} // namespace quarrylume
