/*
 * Builds search index items from papers. The full item extends the basic one, so the fields they
 * share are filled in one place; the author list and creation date come from two helpers that can
 * also be called alone.
 */
#include "mirror/SearchIndexItemForPaper.h"

#include "model/TextRules.h"

#include <QDate>

#include <limits>

namespace quarrylume {

QStringList searchIndexAuthorNames(const QString &authors)
{
    QStringList names;
    // "A, ,B" gives three names, the middle one empty, and an empty text gives one empty name.
    for (const QString &piece : authors.split(QLatin1Char(','), Qt::KeepEmptyParts))
        names.append(text::trimmedSpacesAndTabs(piece));
    return names;
}

std::optional<QDateTime> startOfYear(qint64 year)
{
    // Checked before narrowing to int, where 4294969320 could wrap round to 2024.
    if (year < std::numeric_limits<int>::min() || year > std::numeric_limits<int>::max())
        return std::nullopt;
    const QDate date(int(year), 1, 1);
    // QDate has no year 0, so that year gives no date.
    if (!date.isValid())
        return std::nullopt;
    const QDateTime moment = date.startOfDay();
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

SearchIndexItem basicSearchIndexItem(const Paper &paper, const QString &domainIdentifier)
{
    SearchIndexItem item;
    item.uniqueIdentifier = paper.id;
    item.domainIdentifier = domainIdentifier;
    item.contentType = QStringLiteral("application/pdf");
    item.title = paper.title;
    item.authorNames = searchIndexAuthorNames(paper.authors);
    item.keywords = paper.tags;
    return item;
}

SearchIndexItem fullSearchIndexItem(const Paper &paper, const QString &domainIdentifier)
{
    SearchIndexItem item = basicSearchIndexItem(paper, domainIdentifier);
    item.contentDescription = QStringLiteral("Research paper by ") + paper.authors;
    if (paper.year)
        item.contentCreationDate = startOfYear(*paper.year);
    return item;
}

} // namespace quarrylume
