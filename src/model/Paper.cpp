/*
 * Defines when two papers are the same value, hashes them to match, and writes and reads their
 * JSON form. Equality and qHash() cover the same fields and both treat text by canonical
 * equivalence; a field that is hashed but not compared would let equal papers get different
 * hashes. toJson() and fromJson() likewise have to agree on key names.
 */
#include "model/Paper.h"

#include "model/JsonFields.h"
#include "model/TextRules.h"


namespace quarrylume {

using text::canonicallyEqual;
using text::canonicalHash;

bool tagListsEqual(const QStringList &a, const QStringList &b)
{
    // Also keeps b[i] in range in the loop.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!canonicallyEqual(a[i], b[i]))
            return false;
    }
    return true;
}

bool operator==(const Paper &a, const Paper &b)
{
    return canonicallyEqual(a.id, b.id) && canonicallyEqual(a.title, b.title)
        && canonicallyEqual(a.authors, b.authors) && a.year == b.year && a.pageCount == b.pageCount
        && canonicallyEqual(a.coverPath, b.coverPath) && canonicallyEqual(a.filepath, b.filepath)
        && tagListsEqual(a.tags, b.tags);
}

namespace {

// Folds one value into the running hash. The shifted seed makes the result depend on the order of
// the calls, and the added constant makes even combine(0, 0) nonzero.
size_t combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

size_t qHash(const Paper &paper, size_t seed)
{
    seed = combine(seed, canonicalHash(paper.id));
    seed = combine(seed, canonicalHash(paper.title));
    seed = combine(seed, canonicalHash(paper.authors));
    // Presence is mixed in first, so a missing year (just 0) and the year 0 (1, then 0) take
    // different paths.
    seed = combine(seed, paper.year ? 1u : 0u);
    if (paper.year)
        seed = combine(seed, size_t(*paper.year));
    seed = combine(seed, size_t(paper.pageCount));
    seed = combine(seed, canonicalHash(paper.coverPath));
    seed = combine(seed, canonicalHash(paper.filepath));
    seed = combine(seed, size_t(paper.tags.size()));
    for (const QString &tag : paper.tags)
        seed = combine(seed, canonicalHash(tag));
    return seed;
}

QByteArray Paper::toJson() const
{
    using json::toUtf8;
    json::Json object = json::Json::object();
    object["id"] = toUtf8(id);
    object["title"] = toUtf8(title);
    object["authors"] = toUtf8(authors);
    // Without a year the key is left out, and optionalInteger() reads its absence back as no year.
    if (year)
        object["year"] = *year;
    object["page_count"] = pageCount;
    object["cover_path"] = toUtf8(coverPath);
    object["filepath"] = toUtf8(filepath);
    object["tags"] = json::textList(tags);
    return json::encodeObject(object);
}

std::optional<Paper> Paper::fromJson(const QByteArray &bytes)
{
    return json::decodeObject<Paper>(bytes, [](const json::Json &object) {
        Paper paper;
        paper.id = json::requiredText(object, "id");
        paper.title = json::requiredText(object, "title");
        paper.authors = json::requiredText(object, "authors");
        paper.year = json::optionalInteger(object, "year");
        paper.pageCount = json::requiredInteger(object, "page_count");
        paper.coverPath = json::requiredText(object, "cover_path");
        paper.filepath = json::requiredText(object, "filepath");
        paper.tags = json::requiredTextList(object, "tags");
        return paper;
    });
}

} // namespace quarrylume
