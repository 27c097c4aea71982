/*
 * Turns open requests into JSON and back, and defines their equality and hash. Reading goes
 * through parseDocument() for raw bytes and then fromJsonValue(), whose helpers throw on the first
 * malformed field, so a caller gets a complete result or an exception. Writing goes through
 * toJsonValue(), shared by the single and the list form. Equality and hash cover the same fields
 * and treat texts by canonical equivalence, so the two have to change together.
 */
#include "reader/PDFOpenRequest.h"

#include "model/Error.h"
#include "model/JsonFields.h"
#include "model/TextRules.h"

#include <QHashFunctions>

#include <limits>

namespace quarrylume {

using text::canonicalHash;
using text::canonicallyEqual;

namespace {

const QString DECODING_DOMAIN = QStringLiteral("PDFOpenRequest");

// The failures raised here share one domain and code 1, so only the message tells them apart.
[[noreturn]] void failDecoding(const QString &message)
{
    throw Error(DECODING_DOMAIN, 1, message);
}

// Absent and empty are different values here. Past the first test both sides are present or both
// absent, so checking a alone guards both dereferences.
bool optionalTextsEqual(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || canonicallyEqual(*a, *b);
}

// The result depends on the order of the calls, because the running seed is shifted into each
// step. The fields therefore have to be fed in one fixed order.
size_t combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The presence flag goes in first, so that an absent text and an empty one feed the hash
// differently, as optionalTextsEqual() tells them apart.
size_t combineText(size_t seed, const std::optional<QString> &text)
{
    seed = combine(seed, text ? 1u : 0u);
    return text ? combine(seed, canonicalHash(*text)) : seed;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only the bare 8-4-4-4-12 form, in either letter case (no braces, no URN).
std::optional<QUuid> parseUuid(const QString &text)
{
    // 32 digits and 4 hyphens.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        // The groups of 8, 4, 4 and 4 digits put the hyphens at 8, 8 + 5 = 13, 18 and 23; a hyphen
        // elsewhere fails as a non-digit.
        if (hyphenPlace ? text[i] != u'-' : !isHexDigit(text[i]))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

using json::Json;

QString textMember(const Json &value, const char *key)
{
    if (!value.is_string())
        failDecoding(QStringLiteral("The value of \"%1\" is not a string.").arg(QLatin1String(key)));
    return json::fromUtf8(value.get_ref<const std::string &>());
}

// A null value counts as present here; textMember() then rejects it as no string. The reference
// points into the object, which must outlive it.
const Json &requiredMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        failDecoding(QStringLiteral("The key \"%1\" is missing.").arg(QLatin1String(key)));
    return *it;
}

// Missing or null: absent.
const Json *optionalMember(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Only a missing or null value gives none; a value of another type still throws.
std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json *value = optionalMember(object, key);
    if (!value)
        return std::nullopt;
    return textMember(*value, key);
}

std::optional<qint64> optionalPage(const Json &object)
{
    const Json *value = optionalMember(object, "page");
    if (!value)
        return std::nullopt;
    // Tested before the conversion, which would wrap: 9223372036854775808 is one more than qint64
    // holds and would come out negative.
    if (value->is_number_unsigned()
        && value->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        failDecoding(QStringLiteral("The value of \"page\" does not fit an integer."));
    // A number written with a fraction, such as 3.0, is stored as floating point and is refused
    // too.
    if (!value->is_number_integer())
        failDecoding(QStringLiteral("The value of \"page\" is not an integer."));
    return value->get<qint64>();
}

Json parseDocument(const QByteArray &bytes)
{
    // The last argument turns the parser's own exceptions off; a syntax error then gives a
    // discarded value, which is reported as this file's Error.
    Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_discarded())
        failDecoding(QStringLiteral("The data is not valid JSON."));
    return document;
}

} // namespace

// The id takes part, so two requests from make() differ even when their other fields are the same.
bool operator==(const PDFOpenRequest &a, const PDFOpenRequest &b)
{
    return a.id == b.id && a.url == b.url && a.page == b.page && optionalTextsEqual(a.paperId, b.paperId)
        && optionalTextsEqual(a.searchText, b.searchText) && optionalTextsEqual(a.highlightText, b.highlightText);
}

size_t qHash(const PDFOpenRequest &request, size_t seed)
{
    seed = combine(seed, ::qHash(request.id));
    seed = combine(seed, ::qHash(request.url));
    // Without the flag, an absent page would add nothing to mark its place in the hash.
    seed = combine(seed, request.page ? 1u : 0u);
    if (request.page)
        seed = combine(seed, size_t(*request.page));
    seed = combineText(seed, request.paperId);
    seed = combineText(seed, request.searchText);
    return combineText(seed, request.highlightText);
}

PDFOpenRequest PDFOpenRequest::make(const QUrl &url, std::optional<qint64> page, std::optional<QString> paperId,
                                    std::optional<QString> searchText, std::optional<QString> highlightText)
{
    return PDFOpenRequest{QUuid::createUuid(), url, page, std::move(paperId), std::move(searchText),
                          std::move(highlightText)};
}

// QUuid writes lower-case digits, hence the conversion. parseUuid() takes either case, so the text
// reads back to the same id.
QString PDFOpenRequest::idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

json::Json PDFOpenRequest::toJsonValue() const
{
    using json::toUtf8;
    Json object = Json::object();
    object["id"] = toUtf8(idText(id));
    // Percent-encoded, so a space in a file name is written as %20 and passes the strict parse in
    // fromJsonValue().
    object["url"] = url.toEncoded(QUrl::FullyEncoded).toStdString();
    if (page)
        object["page"] = *page;
    if (paperId)
        object["paperId"] = toUtf8(*paperId);
    if (searchText)
        object["searchText"] = toUtf8(*searchText);
    if (highlightText)
        object["highlightText"] = toUtf8(*highlightText);
    return object;
}

QByteArray PDFOpenRequest::toJson() const
{
    return json::encodeObject(toJsonValue());
}

PDFOpenRequest PDFOpenRequest::fromJsonValue(const json::Json &object)
{
    if (!object.is_object())
        failDecoding(QStringLiteral("A request is not a JSON object."));
    const std::optional<QUuid> id = parseUuid(textMember(requiredMember(object, "id"), "id"));
    if (!id)
        failDecoding(QStringLiteral("The value of \"id\" is not a UUID."));
    const QString urlText = textMember(requiredMember(object, "url"), "url");
    // Strict mode refuses a malformed text, such as one with a stray percent sign, where the
    // tolerant mode would repair it.
    const QUrl url(urlText, QUrl::StrictMode);
    if (urlText.isEmpty() || !url.isValid())
        failDecoding(QStringLiteral("The value of \"url\" is not a URL."));
    PDFOpenRequest request;
    request.id = *id;
    request.url = url;
    request.page = optionalPage(object);
    request.paperId = optionalText(object, "paperId");
    request.searchText = optionalText(object, "searchText");
    request.highlightText = optionalText(object, "highlightText");
    return request;
}

PDFOpenRequest PDFOpenRequest::fromJson(const QByteArray &bytes)
{
    return fromJsonValue(parseDocument(bytes));
}

QByteArray PDFOpenRequest::listToJson(const QList<PDFOpenRequest> &requests)
{
    Json array = Json::array();
    for (const PDFOpenRequest &request : requests)
        array.push_back(request.toJsonValue());
    return json::encodeObject(array);
}

// One bad element throws out of the loop and the requests read so far are dropped with the list.
// Order and duplicates are kept.
QList<PDFOpenRequest> PDFOpenRequest::listFromJson(const QByteArray &bytes)
{
    const Json document = parseDocument(bytes);
    if (!document.is_array())
        failDecoding(QStringLiteral("The data is not a JSON array."));
    QList<PDFOpenRequest> requests;
    requests.reserve(qsizetype(document.size()));
    for (const Json &element : document)
        requests.append(fromJsonValue(element));
    return requests;
}

} // namespace quarrylume
