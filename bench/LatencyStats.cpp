/*
 * Condenses latency samples into a few figures, and rounds them for output. The samples are taken
 * by value and sorted, so the caller's order is untouched; no samples give all zeros.
 */
#include "LatencyStats.h"

#include <algorithm>
#include <cmath>

namespace quarrylume::bench {

LatencyStats LatencyStats::of(std::vector<double> milliseconds)
{
    LatencyStats stats;
    stats.samples = milliseconds.size();
    if (milliseconds.empty())
        return stats;
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t n = milliseconds.size();
    // An even count has no middle sample, so the two around the middle are averaged: 10 and 20
    // give 15.
    stats.p50 = n % 2 == 1 ? milliseconds[n / 2] : (milliseconds[n / 2 - 1] + milliseconds[n / 2]) / 2;
    const auto rank = std::size_t(std::ceil(0.95 * double(n)));
    // Ranks count from 1: 30 samples give 28.5, rounded up to rank 29, which is index 28.
    stats.p95 = milliseconds[std::clamp<std::size_t>(rank, 1, n) - 1];
    stats.min = milliseconds.front();
    stats.max = milliseconds.back();
    return stats;
}

nlohmann::ordered_json LatencyStats::toJson() const
{
    return {{"p50_ms", rounded(p50)},
            {"p95_ms", rounded(p95)},
            {"min_ms", rounded(min)},
            {"max_ms", rounded(max)},
            {"samples", samples}};
}

double rounded(double value)
{
    // For example, 1.23456 becomes 1.235.
    return std::round(value * 1000.0) / 1000.0;
}

} // namespace quarrylume::bench
