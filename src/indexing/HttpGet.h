#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <stop_token>

namespace quarrylume {

struct HttpAnswer {
    long status = 0;
    QByteArray body;
};

// One blocking HTTP(S) GET with libcurl on the calling thread: no headers of
// its own, redirects followed, `timeout` for the whole exchange. A transport
// failure throws Error(errorDomain, curl code, curl message); `stop` requested
// while it runs throws Cancelled. Any HTTP status is an answer. `protocols`
// (libcurl's list, e.g. "https") limits the URL and every redirect.
HttpAnswer httpGet(const QByteArray &url, std::chrono::milliseconds timeout, const QString &errorDomain,
                   std::stop_token stop = {}, const char *protocols = "http,https");

} // namespace quarrylume
