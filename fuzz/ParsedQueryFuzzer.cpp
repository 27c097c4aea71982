// ParsedQuery::parse on any search-field text: never fails, the free text is
// trimmed of spaces and tabs, and every filter value present is non-empty and
// free of double quotes.
#include "FuzzSupport.h"

#include "library/ParsedQuery.h"
#include "model/TextRules.h"

namespace {

using namespace quarrylume;

void checkValue(const std::optional<QString> &value, const char *name, const QString &input)
{
    if (!value)
        return;
    const QString detail = QStringLiteral("input: %1\n%2: %3").arg(input, QString::fromLatin1(name), *value);
    fuzzing::check(!value->isEmpty(), "an empty filter value", detail);
    fuzzing::check(!value->contains(u'"'), "a filter value with a double quote", detail);
}

void checkQuery(const QString &text)
{
    const ParsedQuery query = ParsedQuery::parse(text);
    fuzzing::check(query.fullText == text::trimmedSpacesAndTabs(query.fullText), "free text not trimmed",
                   QStringLiteral("input: %1\nfullText: %2").arg(text, query.fullText));
    checkValue(query.title, "title", text);
    checkValue(query.author, "author", text);
    checkValue(query.filename, "filename", text);
    for (const QString &token : ParsedQuery::tokenize(text))
        fuzzing::check(!token.isEmpty(), "an empty token", QStringLiteral("input: %1").arg(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkQuery(fuzzing::utf8Text(data, size));
    checkQuery(fuzzing::utf16Units(data, size));
    return 0;
}
