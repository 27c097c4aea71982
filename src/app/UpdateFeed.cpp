/*
 * Turns the bytes of a feed into a version and a download address, and orders two release numbers.
 * parse() stops at the first problem by throwing through fail(), so a feed it returns has passed
 * all its checks. versionParts() decides what a readable version is for both parse() and
 * compareVersions(), so a version accepted by one can be compared by the other.
 */
#include "app/UpdateFeed.h"

#include "model/Error.h"

#include <QCoreApplication>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quarrylume {

namespace {

enum FeedError : qint64 { NOT_A_FEED = 1, BAD_VERSION = 2, BAD_ADDRESS = 3 };

QString tr(const char *text)
{
    return QCoreApplication::translate("quarrylume::UpdateFeed", text);
}

[[noreturn]] void fail(FeedError code, const QString &message)
{
    throw Error(QString::fromLatin1(UpdateFeed::ERROR_DOMAIN), code, message);
}

// The parts of a release number, or none.
std::optional<QList<qint64>> versionParts(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QList<qint64> parts;
    for (const QString &part : text.split(QLatin1Char('.'))) {
        // Nine digits at most, so the largest part, 999999999, converts without overflow. "1..2"
        // and "1." split into an empty part and are rejected.
        const bool digitsOnly = !part.isEmpty() && part.size() <= 9
            && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digitsOnly)
            return std::nullopt;
        parts.append(part.toLongLong());
    }
    return parts;
}

// A missing member and one that is not a string both give an empty text, which parse() then
// rejects as a bad version or address.
QString textMember(const nlohmann::json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

UpdateFeed UpdateFeed::parse(const QByteArray &json)
{
    // The last argument turns off the library's parse exceptions: malformed JSON gives a discarded
    // value, reported below as an Error.
    const nlohmann::json document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        fail(NOT_A_FEED, tr("The update feed could not be read."));

    UpdateFeed feed;
    feed.version = textMember(document, "version").trimmed();
    if (!versionParts(feed.version))
        fail(BAD_VERSION, tr("The update feed does not name a version that can be read."));

    feed.downloadUrl = QUrl(textMember(document, "url").trimmed(), QUrl::StrictMode);
    if (!feed.downloadUrl.isValid() || feed.downloadUrl.scheme() != QLatin1String("https")
        || feed.downloadUrl.host().isEmpty())
        fail(BAD_ADDRESS, tr("The update feed does not give a secure (https) download address."));
    return feed;
}

std::optional<int> compareVersions(const QString &a, const QString &b)
{
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    if (!left || !right)
        return std::nullopt;
    const qsizetype count = std::max(left->size(), right->size());
    for (qsizetype i = 0; i < count; ++i) {
        // For "1.2" against "1.2.1" the third pair is 0 and 1, giving -1.
        const qint64 l = left->value(i, 0);
        const qint64 r = right->value(i, 0);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

} // namespace quarrylume
