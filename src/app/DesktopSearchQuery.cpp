/*
 * Reads papers from an SQLite file and matches them against search terms. The lookups all go
 * through allItems(), which opens its own connection, loads the rows of one domain and sorts them
 * by title; nothing is cached between calls, so each answer reflects the file at that time. find()
 * filters that list directly, while refine() goes through items() to keep the caller's order, and
 * both share matches().
 */
#include "app/DesktopSearchQuery.h"

#include "store/SqliteHandles.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quarrylume {

namespace {

QString columnText(sqlite3_stmt *statement, int column)
{
    // The text is fetched before its length, because sqlite3_column_bytes then counts the bytes of
    // the UTF-8 form. An SQL NULL gives a null pointer and so an empty string.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

// A JSON array of texts as written by the mirror; anything else gives nothing.
QStringList textList(const QString &jsonText)
{
    const QByteArray utf8 = jsonText.toUtf8();
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an array and so yields an empty list.
    const nlohmann::json value = nlohmann::json::parse(utf8.begin(), utf8.end(), nullptr, false);
    QStringList list;
    if (!value.is_array())
        return list;
    for (const nlohmann::json &entry : value)
        if (entry.is_string())
            list.append(QString::fromStdString(entry.get<std::string>()));
    return list;
}

SqliteConnection openReadOnly(const QString &filePath)
{
    if (!QFileInfo::exists(filePath))
        return nullptr;
    sqlite3 *raw = nullptr;
    const int result = sqlite3_open_v2(filePath.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Ownership is taken before the result is checked, since SQLite can hand back a handle that
    // needs closing even when opening fails.
    SqliteConnection connection(raw);
    if (result != SQLITE_OK)
        return nullptr;
    // Waits up to a second for another connection's lock instead of failing at once.
    sqlite3_busy_timeout(raw, 1000);
    return connection;
}

bool containsTerm(const QString &text, const QString &term)
{
    return text.contains(term, Qt::CaseInsensitive);
}

} // namespace

DesktopSearchQuery::DesktopSearchQuery(QString filePath, QString domain)
    : m_filePath(std::move(filePath)), m_domain(std::move(domain))
{
}

QList<DesktopSearchQuery::Item> DesktopSearchQuery::allItems() const
{
    QList<Item> items;
    const SqliteConnection db = openReadOnly(m_filePath);
    if (!db)
        return items;
    sqlite3_stmt *raw = nullptr;
    sqlite3_prepare_v2(db.get(),
                       "SELECT unique_identifier, title, author_names, keywords FROM items "
                       "WHERE domain_identifier = ?",
                       -1, &raw, nullptr);
    // A failed prepare, for example when the table is missing, leaves the handle null and ends in
    // an empty list.
    const SqliteStatement statement(raw);
    if (!statement)
        return items;
    const QByteArray domain = m_domain.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
    sqlite3_bind_text(raw, 1, domain.constData(), int(domain.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(raw) == SQLITE_ROW)
        items.append({columnText(raw, 0), columnText(raw, 1), textList(columnText(raw, 2)),
                      textList(columnText(raw, 3))});
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(), [&](const Item &a, const Item &b) {
        const int order = collator.compare(a.title, b.title);
        // Equal titles are ordered by identifier, so the same papers pass the MAX_RESULTS cut each
        // time.
        return order != 0 ? order < 0 : a.identifier < b.identifier;
    });
    return items;
}

// Each term may match in a different field: "ada" and "graph" together match a paper titled "Graph
// Networks" by Ada Lovelace. With no terms the result is true.
bool DesktopSearchQuery::matches(const Item &item, const QStringList &terms)
{
    return std::all_of(terms.begin(), terms.end(), [&](const QString &term) {
        const auto inList = [&](const QStringList &list) {
            return std::any_of(list.begin(), list.end(), [&](const QString &text) { return containsTerm(text, term); });
        };
        return containsTerm(item.title, term) || inList(item.authorNames) || inList(item.keywords);
    });
}

QStringList DesktopSearchQuery::find(const QStringList &terms) const
{
    QStringList found;
    // Needed because matches() accepts every item when there are no terms.
    if (terms.isEmpty())
        return found;
    for (const Item &item : allItems()) {
        if (!matches(item, terms))
            continue;
        found.append(item.identifier);
        // The items are already in title order, so stopping here keeps the first ones by title.
        if (found.size() == MAX_RESULTS)
            break;
    }
    return found;
}

QStringList DesktopSearchQuery::refine(const QStringList &previous, const QStringList &terms) const
{
    QStringList kept;
    for (const Item &item : items(previous))
        if (matches(item, terms))
            kept.append(item.identifier);
    return kept;
}

QList<DesktopSearchQuery::Item> DesktopSearchQuery::items(const QStringList &identifiers) const
{
    QHash<QString, Item> byIdentifier;
    for (Item &item : allItems())
        byIdentifier.insert(item.identifier, std::move(item));
    QList<Item> items;
    // Walking the request rather than the hash keeps the caller's order; an identifier given twice
    // comes back twice.
    for (const QString &identifier : identifiers) {
        const auto found = byIdentifier.constFind(identifier);
        if (found != byIdentifier.constEnd())
            items.append(*found);
    }
    return items;
}

} // namespace quarrylume
