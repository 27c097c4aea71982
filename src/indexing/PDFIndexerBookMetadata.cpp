// ISBN detection and the book-metadata lookup of PDFIndexer.
#include "indexing/PDFIndexer.h"

#include "indexing/HttpGet.h"
#include "indexing/IcuRegex.h"
#include "model/ApplicationSettings.h"
#include "model/Console.h"
#include "model/Error.h"

#include <QUrl>

#include <nlohmann/json.hpp>

namespace quarrylume {

namespace {

using nlohmann::json;

constexpr std::chrono::milliseconds LOOKUP_TIMEOUT{2000};
const QString SERVICE_NAME = QStringLiteral("Open Library");
const QString TRANSFER_ERROR_DOMAIN = QStringLiteral("BookMetadataLookup");
const QString JSON_ERROR_DOMAIN = QStringLiteral("JSONParsing");
// libcurl's code for a protocol it will not use.
constexpr qint64 INSECURE_ADDRESS = 1;

// Group 1 is the number part after the label. Digits are ASCII only: ICU's \d
// also takes other scripts' digits, which would not make an ISBN the service knows.
const icu::RegexPattern *isbnPattern()
{
    static const regex::Pattern pattern = regex::compileCaseInsensitive(
        QStringLiteral(R"(ISBN(?:-1[03])?:?\s*((?:97[89][-\s]*)?(?:[0-9][-\s]*){9}[0-9xX]))"));
    return pattern.get();
}

const icu::RegexPattern *yearPattern()
{
    static const regex::Pattern pattern = regex::compile(QStringLiteral(R"(\d{4})"));
    return pattern.get();
}

void printLookupFailure(const Error &error)
{
    printLine(QStringLiteral("PDFIndexer: %1 lookup failed: %2").arg(SERVICE_NAME, error.fullDescription()));
}

// The request for an ISBN, or none when the setting does not give an absolute
// address with a host. The ISBN and what comes back must not travel in clear:
// the address and every redirect are https, except that tests and benchmarks
// may serve plain http on a loopback host (whose redirects are still https
// only). Throws Error for any other scheme.
std::optional<HttpRequest> lookupRequest(const QString &isbn)
{
    const std::optional<QString> base = settingText(applicationSettings()->value(
        QString::fromLatin1(PDFIndexer::BOOK_METADATA_BASE_URL_KEY),
        QString::fromLatin1(PDFIndexer::DEFAULT_BOOK_METADATA_BASE_URL)));
    QUrl url(base.value_or(QString()), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/api/books"));
    url.setQuery(QStringLiteral("bibkeys=ISBN:") + QString::fromLatin1(QUrl::toPercentEncoding(isbn))
                 + QStringLiteral("&format=json&jscmd=data"));
    url.setFragment(QString());
    if (!url.isValid())
        return std::nullopt;
    const bool loopbackHttp = url.scheme() == QLatin1String("http") && isLoopbackHost(url);
    if (url.scheme() != QLatin1String("https") && !loopbackHttp)
        throw Error(TRANSFER_ERROR_DOMAIN, INSECURE_ADDRESS,
                    QStringLiteral("The book-metadata service must be reached over https, not %1 (plain http is "
                                   "for a loopback host only).")
                        .arg(url.scheme()));
    return HttpRequest{.url = url.toEncoded(),
                       .timeout = LOOKUP_TIMEOUT,
                       .errorDomain = TRANSFER_ERROR_DOMAIN,
                       .protocols = loopbackHttp ? "http,https" : "https",
                       .redirectProtocols = "https",
                       .maxBodyBytes = std::nullopt};
}

QString textMember(const json &object, const char *name)
{
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                       : QString();
}

// The text "name" of each object entry of the list `name`; other entries are skipped.
QStringList entryNames(const json &object, const char *name)
{
    QStringList names;
    const auto found = object.find(name);
    if (found == object.end() || !found->is_array())
        return names;
    for (const json &entry : *found) {
        if (!entry.is_object())
            continue;
        const auto entryName = entry.find("name");
        if (entryName != entry.end() && entryName->is_string())
            names.append(QString::fromStdString(entryName->get<std::string>()));
    }
    return names;
}

std::optional<qint64> publishYear(const json &book)
{
    const icu::RegexPattern *pattern = yearPattern();
    if (!pattern)
        return std::nullopt;
    const std::optional<QString> digits = regex::firstMatch(*pattern, textMember(book, "publish_date"));
    if (!digits)
        return std::nullopt;
    bool converted = false;
    const qint64 year = digits->toLongLong(&converted); // other scripts' digits do not convert
    return converted ? std::optional<qint64>(year) : std::nullopt;
}

PDFIndexer::LookupResult readBook(const json &book)
{
    return PDFIndexer::LookupResult{
        .title = textMember(book, "title"),
        .authors = entryNames(book, "authors").join(QStringLiteral(", ")),
        .year = publishYear(book),
        .subjects = entryNames(book, "subjects"),
    };
}

} // namespace

std::optional<QString> PDFIndexer::extractISBN(const QString &text)
{
    const icu::RegexPattern *pattern = isbnPattern();
    if (!pattern)
        return std::nullopt;
    const std::optional<QString> number = regex::firstMatch(*pattern, text, 1);
    if (!number)
        return std::nullopt;
    QString isbn;
    for (const QChar c : *number) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('x') || c == QLatin1Char('X'))
            isbn.append(c);
    }
    return isbn;
}

std::optional<PDFIndexer::LookupResult> PDFIndexer::lookupBookMetadata(const QString &isbn,
                                                                       std::stop_token stop)
{
    json answer;
    try {
        const std::optional<HttpRequest> request = lookupRequest(isbn);
        if (!request)
            return std::nullopt;
        const HttpAnswer reply = httpGet(*request, std::move(stop));
        answer = json::parse(reply.body.constBegin(), reply.body.constEnd());
    } catch (const json::exception &error) {
        printLookupFailure(Error(JSON_ERROR_DOMAIN, error.id, QString::fromUtf8(error.what())));
        return std::nullopt;
    } catch (const Error &error) {
        printLookupFailure(error);
        return std::nullopt;
    }

    if (!answer.is_object() || answer.empty())
        return std::nullopt;
    const auto book = answer.find((QStringLiteral("ISBN:") + isbn).toStdString());
    if (book == answer.end() || !book->is_object())
        return std::nullopt;
    return readBook(*book);
}

} // namespace quarrylume
