/*
 * Narrows papers and search results by the field filters of a parsed query, and gathers the tag
 * names of the visible papers. Both filter functions build one FieldFilters per call, run each
 * entry through passes and keep the input order. A search result is judged on its own title and
 * path, but author and year come from the paper with its id, which has to be looked up first.
 */
#include "library/LibraryFilters.h"

#include "model/TextRules.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace quarrylume {

namespace {

// The field filters of one query, compiled once for a pass over a list.
class FieldFilters {
public:
    // Creates a finder only for a field the query names; an empty optional is what lets passes
    // skip that test.
    explicit FieldFilters(const ParsedQuery &query) : m_year(query.year)
    {
        if (query.title)
            m_title.emplace(*query.title);
        if (query.author)
            m_author.emplace(*query.author);
        if (query.filename)
            m_filename.emplace(*query.filename);
    }

    // An absent filter lets everything pass.
    bool passes(const Paper &paper)
    {
        return (!m_title || m_title->isIn(paper.title)) && (!m_author || m_author->isIn(paper.authors))
            && (!m_filename || m_filename->isIn(lastPathComponent(paper.filepath)))
            && (!m_year || paper.year == m_year);
    }

    // The author and year filters judge `paper`; without one they fail.
    bool passes(const SearchResult &result, const Paper *paper)
    {
        return (!m_title || m_title->isIn(result.title)) && (!m_author || (paper && m_author->isIn(paper->authors)))
            && (!m_filename || m_filename->isIn(lastPathComponent(result.filepath)))
            && (!m_year || (paper && paper->year == m_year));
    }

private:

    std::optional<text::LocalizedFinder> m_title;
    std::optional<text::LocalizedFinder> m_author;
    std::optional<text::LocalizedFinder> m_filename;
    std::optional<qint64> m_year;
};

} // namespace

bool isHiddenTag(QStringView name)
{
    return name.startsWith(u'_');
}

QString lastPathComponent(const QString &path)
{
    qsizetype end = path.size();
    // Trailing slashes are ignored: "/books/algebra//" shrinks to end 14, the last slash before
    // that is at 6, and "algebra" remains. Stopping at 1 keeps one character of a path such as
    // "///", which the next test returns as "/". An empty path gives an empty name.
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
    FieldFilters filters(query);
    QList<Paper> kept;
    std::copy_if(papers.begin(), papers.end(), std::back_inserter(kept),
                 [&](const Paper &paper) { return filters.passes(paper); });
    return kept;
}

QList<SearchResult> filterSearchResults(const QList<SearchResult> &results, const QList<Paper> &papers,
                                        const ParsedQuery &query, bool onlyListedPapers)
{
    // Returning early needs both conditions: with onlyListedPapers set, results without a listed
    // paper must be dropped even if the query has no filters.
    if (!onlyListedPapers && !query.hasFilters())
        return results;
    // The pointers refer to elements of `papers`, so they are valid only while that list stays
    // unchanged, as it does during this call.
    QHash<QString, const Paper *> paperById;
    paperById.reserve(papers.size());
    for (const Paper &paper : papers) {
        if (!paperById.contains(paper.id)) // the first one with an id wins
            paperById.insert(paper.id, &paper);
    }
    FieldFilters filters(query);
    QList<SearchResult> kept;
    for (const SearchResult &result : results) {
        // May be null when unlisted papers are allowed. Such a result can still pass the title and
        // filename filters, but fails as soon as the query names an author or a year.
        const Paper *paper = paperById.value(result.paperId, nullptr);
        if (onlyListedPapers && !paper)
            continue;
        if (filters.passes(result, paper))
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
            // Tags with the same canonical form count as one, and the spelling met first is the
            // one returned.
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
