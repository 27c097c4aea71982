#pragma once

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <optional>

namespace quarrylume::bench {

// One file that failed, with the failure's message.
struct FileError {
    QString path;
    QString message;
};

// The figures import and limit share, in one key order.
struct RunFigures {
    qint64 files = 0;
    qint64 indexed = 0;
    QList<FileError> errors;
    double seconds = 0;
    qint64 inputBytes = 0;
    qint64 pages = 0;
    std::optional<qint64> chunks;
    std::optional<qint64> dbBytes;
    qint64 coversBytes = 0;
    int threads = 0;

    // files, indexed, errors, seconds, files_per_s, mb_per_s, chunks, db_bytes,
    // covers_bytes, peak_rss_mb, then pages, input_bytes and threads.
    nlohmann::ordered_json toJson() const;
};

} // namespace quarrylume::bench
