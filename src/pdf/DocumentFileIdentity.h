#pragma once

#include <QString>

#include <optional>

namespace quarrylume::pdf {

// Which file, in which state, a document was read from: two opens of one path
// read the same book when their identities are equal. A file replaced under
// its name has another inode; one rewritten in place another size or time.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0; // modification time, ns since the epoch

    bool operator==(const FileIdentity &) const = default;

    // The file at `path` now; none when it cannot be read.
    static std::optional<FileIdentity> of(const QString &path);
};

} // namespace quarrylume::pdf
