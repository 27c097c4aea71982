#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace quarrylume {

// The update feed: one small JSON object naming the newest release and the
// page where it can be downloaded, for example
//   {"version": "1.2.0", "url": "https://example.org/quarrylume/download"}
// Other members are ignored. Nothing from the feed is ever downloaded or run.
struct UpdateFeed {
    QString version;
    QUrl downloadUrl; // always https

    static constexpr auto ERROR_DOMAIN = "Updater";

    // Throws Error(ERROR_DOMAIN, ...) with a user-facing message when the text
    // is not such an object, the version is not a release number or the
    // address is not an https URL.
    static UpdateFeed parse(const QByteArray &json);
};

// Release numbers: decimal parts joined by single dots ("1", "0.10.2").
// Compared part by part as numbers, a missing part counting as 0, so "1.10"
// is newer than "1.9" and "1.0" equals "1". Negative when `a` is older, zero
// when equal, positive when newer; none when either is not a release number.
std::optional<int> compareVersions(const QString &a, const QString &b);

} // namespace quarrylume
