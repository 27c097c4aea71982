#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quarrylume {

// What one update check tells the user.
struct UpdateCheckAnswer {
    enum class Kind {
        UpdateAvailable, // `downloadUrl` says where to get it
        UpToDate,
        NoFeed, // no feed address is set
        Failed, // the feed could not be fetched or read; `text` says why
    };
    Kind kind = Kind::Failed;
    QString title;
    QString text;
    std::optional<QUrl> downloadUrl;
};

} // namespace quarrylume
