/*
 * Converts between Qt values and nlohmann JSON for the record types. decodeObject() parses the
 * bytes and hands the object to a record's own decoder, whose readers throw at the first bad
 * member; decodeObject() catches that, so a record is read whole or not at all. Writers fill an
 * ordered object, which keeps keys in the order they were added, and encodeObject() prints it.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Reading required members of JSON records; a missing or mistyped member
// throws JsonFieldMissing, which the record decoders turn into "no value".
namespace quarrylume::json {

using Json = nlohmann::ordered_json;

// Carries no key name. Code that calls the readers outside decodeObject() has to catch it itself.
struct JsonFieldMissing {};

inline QString fromUtf8(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string toUtf8(const QString &s) { return s.toStdString(); }

// The reference points into object, so it must not outlive it. A null member counts as found here
// and then fails the readers' type checks.
inline const Json &member(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw JsonFieldMissing{};
    return *it;
}

inline QString requiredText(const Json &object, const char *key)
{
    const Json &value = member(object, key);
    if (!value.is_string())
        throw JsonFieldMissing{};
    return fromUtf8(value.get_ref<const std::string &>());
}

// Goes by how the number is written: 3 is accepted, 3.0 is a floating-point value and throws.
inline qint64 requiredInteger(const Json &object, const char *key)
{
    const Json &value = member(object, key);
    if (value.is_number_integer())
        return value.get<qint64>();
    throw JsonFieldMissing{};
}

// Whole numbers pass too, so a score written as 2 reads as 2.0.
inline double requiredDouble(const Json &object, const char *key)
{
    const Json &value = member(object, key);
    if (!value.is_number())
        throw JsonFieldMissing{};
    return value.get<double>();
}

// Absent or null gives no value; any other non-integer is an error.
inline std::optional<qint64> optionalInteger(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_number_integer())
        throw JsonFieldMissing{};
    return it->get<qint64>();
}

// One element that is not a string rejects the whole list; an empty array gives an empty list.
inline QStringList requiredTextList(const Json &object, const char *key)
{
    const Json &value = member(object, key);
    if (!value.is_array())
        throw JsonFieldMissing{};
    QStringList list;
    for (const Json &element : value) {
        if (!element.is_string())
            throw JsonFieldMissing{};
        list.append(fromUtf8(element.get_ref<const std::string &>()));
    }
    return list;
}

inline Json textList(const QStringList &list)
{
    Json array = Json::array();
    for (const QString &s : list)
        array.push_back(toUtf8(s));
    return array;
}

// Parses `bytes` as a JSON object and runs `decode` on it; nullopt on any failure.
template <typename T, typename Decode>
std::optional<T> decodeObject(const QByteArray &bytes, Decode decode)
{
    // The last argument turns parse exceptions off; malformed input yields a discarded value
    // instead.
    const Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    try {
        return decode(document);
    } catch (const JsonFieldMissing &) {
        return std::nullopt;
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    }
}

inline QByteArray encodeObject(const Json &object)
{
    const std::string text = object.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace quarrylume::json
