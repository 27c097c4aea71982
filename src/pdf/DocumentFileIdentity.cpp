/*
 * Condenses one stat() call into a comparable value, following symbolic links to their target.
 */
#include "pdf/DocumentFileIdentity.h"

#include <QFile>

#include <sys/stat.h>

namespace quarrylume::pdf {

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // Seconds are widened to 64 bits before scaling: 2 s and 5 ns give 2000000005.
    return FileIdentity{static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino),
                        static_cast<qint64>(status.st_size),
                        static_cast<qint64>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

} // namespace quarrylume::pdf
