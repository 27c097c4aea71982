/*
 * Encodes before taking the lock, then writes and flushes the whole line under one process-wide
 * mutex.
 */
#include "model/Console.h"

#include <cstdio>
#include <mutex>

namespace quarrylume {

void printLine(const QString &line)
{
    static std::mutex mutex;
    const QByteArray bytes = line.toUtf8() + '\n';
    std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace quarrylume
