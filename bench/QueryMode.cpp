/*
 * Shows how one query text is understood without opening a library: the text is turned into a
 * full-text match expression and, separately, parsed into free text and field filters.
 */
#include "JsonText.h"
#include "Modes.h"

#include "library/ParsedQuery.h"
#include "model/Error.h"
#include "store/NativeSearchService.h"

namespace quarrylume::bench {

namespace {

template <typename T>
nlohmann::ordered_json optionalJson(const std::optional<T> &value)
{
    // A filter the text does not set stays in the object as null, so the keys are the same for
    // every query.
    if (!value)
        return nullptr;
    // Text has to go through utf8 first; a value of another type is handed to the JSON library as
    // it is.
    if constexpr (std::is_same_v<T, QString>)
        return utf8(*value);
    else
        return *value;
}

} // namespace

nlohmann::ordered_json runQueryMode(const BenchArguments &arguments)
{
    if (arguments.positional.size() != 1)
        throw Error(QStringLiteral("Bench"), 2, QStringLiteral("query needs exactly one TEXT"));
    const QString &text = arguments.positional.first();
    const ParsedQuery parsed = ParsedQuery::parse(text);
    return {{"match", utf8(NativeSearchService::buildMatchQuery(text))},
            {"parsed",
             {{"fullText", utf8(parsed.fullText)},
              {"title", optionalJson(parsed.title)},
              {"author", optionalJson(parsed.author)},
              {"filename", optionalJson(parsed.filename)},
              {"year", optionalJson(parsed.year)}}}};
}

} // namespace quarrylume::bench
