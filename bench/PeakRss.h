#pragma once

namespace quarrylume::bench {

// The process's peak resident set so far, in MiB (getrusage).
double peakRssMb();

} // namespace quarrylume::bench
