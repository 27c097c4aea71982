/*
 * Compares search results and their passages, and converts results to and from JSON, where the
 * passages form a nested array of objects with text and page.
 */
#include "model/SearchResult.h"

#include "model/JsonFields.h"
#include "model/TextRules.h"

namespace quarrylume {

using text::canonicallyEqual;

bool operator==(const Passage &a, const Passage &b)
{
    return canonicallyEqual(a.text, b.text) && a.page == b.page;
}

// Scores are compared exactly, without tolerance, and passages pair by pair, so the same hits in
// another order make a different result.
bool operator==(const SearchResult &a, const SearchResult &b)
{
    return canonicallyEqual(a.paperId, b.paperId) && canonicallyEqual(a.title, b.title)
        && canonicallyEqual(a.filepath, b.filepath) && canonicallyEqual(a.coverPath, b.coverPath)
        && a.passages == b.passages && a.score == b.score;
}

QByteArray SearchResult::toJson() const
{
    using json::toUtf8;
    json::Json object = json::Json::object();
    object["paper_id"] = toUtf8(paperId);
    object["title"] = toUtf8(title);
    object["filepath"] = toUtf8(filepath);
    object["cover_path"] = toUtf8(coverPath);
    json::Json list = json::Json::array();
    for (const Passage &passage : passages) {
        json::Json item = json::Json::object();
        item["text"] = toUtf8(passage.text);
        item["page"] = passage.page;
        list.push_back(std::move(item));
    }
    // Written even when empty, because fromJson() requires the key; an empty array reads back as
    // no passages.
    object["passages"] = std::move(list);
    object["score"] = score;
    return json::encodeObject(object);
}

std::optional<SearchResult> SearchResult::fromJson(const QByteArray &bytes)
{
    return json::decodeObject<SearchResult>(bytes, [](const json::Json &object) {
        SearchResult result;
        result.paperId = json::requiredText(object, "paper_id");
        result.title = json::requiredText(object, "title");
        result.filepath = json::requiredText(object, "filepath");
        result.coverPath = json::requiredText(object, "cover_path");
        const json::Json &list = json::member(object, "passages");
        if (!list.is_array())
            throw json::JsonFieldMissing{};
        for (const json::Json &item : list) {
            // One malformed passage throws out of the lambda and voids the whole result, not just
            // that passage.
            if (!item.is_object())
                throw json::JsonFieldMissing{};
            result.passages.append(Passage{json::requiredText(item, "text"), json::requiredInteger(item, "page")});
        }
        result.score = json::requiredDouble(object, "score");
        return result;
    });
}

} // namespace quarrylume
