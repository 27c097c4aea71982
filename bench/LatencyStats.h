#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <vector>

namespace quarrylume::bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Median and 95th percentile (nearest rank) of latency samples in milliseconds.
struct LatencyStats {
    double p50 = 0;
    double p95 = 0;
    double min = 0;
    double max = 0;
    std::size_t samples = 0;

    static LatencyStats of(std::vector<double> milliseconds);
    // "p50_ms", "p95_ms", "min_ms", "max_ms", "samples".
    nlohmann::ordered_json toJson() const;
};

// Rounded to three decimals, so the output stays readable.
double rounded(double value);

} // namespace quarrylume::bench
