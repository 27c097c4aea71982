/*
 * Runs one blocking GET on a libcurl handle made for the call and turns the outcome into an
 * answer, an Error or Cancelled. During the transfer libcurl calls back here: one callback gathers
 * the body up to the limit, the other polls the stop token. Both can only end the transfer;
 * httpGet works out afterwards which exception that becomes.
 */
#include "indexing/HttpGet.h"

#include "indexing/CurlHandle.h"
#include "model/Error.h"

#include <QHostAddress>

namespace quarrylume {

// The header gives the code as a plain number without including curl, so a mismatch has to fail
// the build here.
static_assert(BODY_TOO_LARGE == CURLE_FILESIZE_EXCEEDED);

namespace {

struct BodySink {
    QByteArray body;
    std::optional<qsizetype> limit;
    bool overflowed = false;
};

size_t appendBody(char *data, size_t size, size_t count, void *userData)
{
    auto *sink = static_cast<BodySink *>(userData);
    const qsizetype bytes = qsizetype(size * count);
    // A body of exactly the limit passes: with limit 10 and 8 bytes held, 2 more fit, while 3 more
    // are refused whole. The flag is needed because libcurl reports the refusal only as a write
    // error.
    if (sink->limit && sink->body.size() + bytes > *sink->limit) {
        sink->overflowed = true;
        return 0; // ends the transfer
    }
    sink->body.append(data, bytes);
    return size * count;
}

// libcurl calls this at least about once a second, also while nothing arrives.
int abortWhenStopped(void *userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::stop_token *>(userData)->stop_requested() ? 1 : 0;
}

// Dereferences maxBodyBytes, so the request must have a limit.
Error bodyTooLarge(const HttpRequest &request)
{
    return Error(request.errorDomain, BODY_TOO_LARGE,
                 QStringLiteral("The answer is larger than %1 bytes.").arg(QString::number(*request.maxBodyBytes)));
}

} // namespace

HttpAnswer httpGet(const HttpRequest &request, std::stop_token stop)
{
    if (stop.stop_requested())
        throw Cancelled();
    const CurlHandle handle;
    CURL *curl = handle.get();
    if (!curl)
        throw Error(request.errorDomain, CURLE_FAILED_INIT, QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)));

    BodySink sink{.body = {}, .limit = request.maxBodyBytes};
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, request.url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.protocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, request.redirectProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // timeouts without signals, safe on any thread
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    if (request.maxBodyBytes) // refused early when the length is announced
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(*request.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Progress callbacks are off by default; without this the stop token would not be polled.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopped);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stop);

    const CURLcode result = curl_easy_perform(curl);
    // A stop requested too late to abort the transfer does not discard a finished answer.
    if (result == CURLE_ABORTED_BY_CALLBACK && stop.stop_requested())
        throw Cancelled();
    if (sink.overflowed || result == CURLE_FILESIZE_EXCEEDED)
        throw bodyTooLarge(request);
    if (result != CURLE_OK) {
        // libcurl may leave the buffer empty, hence the generic text as a fallback.
        const QString text = message[0] ? QString::fromUtf8(message) : QString::fromUtf8(curl_easy_strerror(result));
        throw Error(request.errorDomain, result, text);
    }
    HttpAnswer answer{.status = 0, .body = std::move(sink.body)};
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

bool isLoopbackHost(const QUrl &url)
{
    // No name is resolved: a host that is not a literal address gives a null QHostAddress, which
    // is not loopback.
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

} // namespace quarrylume
