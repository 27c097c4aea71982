/*
 * Compares bookmarks and turns them into JSON and back. Text fields match under canonical
 * equivalence, and the key names toJson() writes must stay those fromJson() reads.
 */
#include "model/Bookmark.h"

#include "model/JsonFields.h"
#include "model/TextRules.h"

namespace quarrylume {

using text::canonicallyEqual;

// Ids are compared as text, so the same UUID in different letter case counts as two.
bool operator==(const Bookmark &a, const Bookmark &b)
{
    return canonicallyEqual(a.id, b.id) && canonicallyEqual(a.paperId, b.paperId)
        && canonicallyEqual(a.text, b.text) && a.page == b.page && canonicallyEqual(a.label, b.label)
        && canonicallyEqual(a.createdAt, b.createdAt);
}

QByteArray Bookmark::toJson() const
{
    using json::toUtf8;
    json::Json object = json::Json::object();
    object["id"] = toUtf8(id);
    object["text"] = toUtf8(text);
    object["page"] = page;
    object["label"] = toUtf8(label);
    object["paper_id"] = toUtf8(paperId);
    object["created_at"] = toUtf8(createdAt);
    return json::encodeObject(object);
}

std::optional<Bookmark> Bookmark::fromJson(const QByteArray &bytes)
{
    // Only presence and type are checked: an empty label passes, while a page written as 2.0 is a
    // floating-point number and voids the whole bookmark.
    return json::decodeObject<Bookmark>(bytes, [](const json::Json &object) {
        Bookmark bookmark;
        bookmark.id = json::requiredText(object, "id");
        bookmark.text = json::requiredText(object, "text");
        bookmark.page = json::requiredInteger(object, "page");
        bookmark.label = json::requiredText(object, "label");
        bookmark.paperId = json::requiredText(object, "paper_id");
        bookmark.createdAt = json::requiredText(object, "created_at");
        return bookmark;
    });
}

} // namespace quarrylume
