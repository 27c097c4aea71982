#include "indexing/HttpGet.h"

#include "indexing/CurlHandle.h"
#include "model/Error.h"

namespace quarrylume {

namespace {

size_t appendBody(char *data, size_t size, size_t count, void *userData)
{
    static_cast<QByteArray *>(userData)->append(data, qsizetype(size * count));
    return size * count;
}

// libcurl calls this at least about once a second, also while nothing arrives.
int abortWhenStopped(void *userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<const std::stop_token *>(userData)->stop_requested() ? 1 : 0;
}

} // namespace

HttpAnswer httpGet(const QByteArray &url, std::chrono::milliseconds timeout, const QString &errorDomain,
                   std::stop_token stop, const char *protocols)
{
    if (stop.stop_requested())
        throw Cancelled();
    const CurlHandle handle;
    CURL *curl = handle.get();
    if (!curl)
        throw Error(errorDomain, CURLE_FAILED_INIT, QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)));

    HttpAnswer answer;
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // timeouts without signals, safe on any thread
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopped);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stop);

    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_ABORTED_BY_CALLBACK && stop.stop_requested())
        throw Cancelled();
    if (result != CURLE_OK) {
        const QString text = message[0] ? QString::fromUtf8(message) : QString::fromUtf8(curl_easy_strerror(result));
        throw Error(errorDomain, result, text);
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    return answer;
}

} // namespace quarrylume
