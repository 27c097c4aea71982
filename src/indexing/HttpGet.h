#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stop_token>

namespace quarrylume {

struct HttpAnswer {
    long status = 0;
    QByteArray body;
};

struct HttpRequest {
    QByteArray url;
    std::chrono::milliseconds timeout;
    QString errorDomain;
    // libcurl's protocol lists: for the address itself, and for every redirect.
    const char *protocols = "https";
    const char *redirectProtocols = "https";
    // A longer body ends the transfer with BODY_TOO_LARGE.
    std::optional<qsizetype> maxBodyBytes;
};

// One blocking HTTP(S) GET with libcurl on the calling thread: no headers of
// its own, redirects followed, `timeout` for the whole exchange. A transport
// failure throws Error(errorDomain, curl code, curl message); `stop` requested
// while it runs throws Cancelled. Any HTTP status is an answer.
HttpAnswer httpGet(const HttpRequest &request, std::stop_token stop = {});

// The error code of an answer longer than HttpRequest::maxBodyBytes
// (libcurl's own code for a size limit).
inline constexpr qint64 BODY_TOO_LARGE = 63;

// Plain http stays on this machine: localhost, 127.0.0.0/8 and ::1.
bool isLoopbackHost(const QUrl &url);

} // namespace quarrylume
