#pragma once

#include <nlohmann/json.hpp>

#include <QString>

namespace quarrylume {
class DatabaseManager;
}

namespace quarrylume::bench {

// Size figures of a library.
struct LibraryFigures {
    qint64 papers = 0;
    qint64 chunks = 0;  // sum of chunk_count
    qint64 dbBytes = 0; // library.db with its write-ahead log

    static LibraryFigures of(DatabaseManager &db);
};

// The sum of the sizes of the files directly in `folder`.
qint64 folderBytes(const QString &folder);

} // namespace quarrylume::bench
