/*
 * Reads the process's memory high-water mark from the kernel, giving 0 when the call fails.
 */
#include "PeakRss.h"

#include <sys/resource.h>

namespace quarrylume::bench {

double peakRssMb()
{
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return double(usage.ru_maxrss) / 1024.0; // Linux reports KiB
}

} // namespace quarrylume::bench
