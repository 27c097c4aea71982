/*
 * Turns the figures a run has gathered into its JSON object. The rates are worked out here from
 * the raw counts, and the peak memory is read during the call, so toJson belongs after the work it
 * reports on.
 */
#include "RunFigures.h"

#include "JsonText.h"
#include "LatencyStats.h"
#include "PeakRss.h"

namespace quarrylume::bench {

namespace {

// Null marks a figure that was not measured, which differs from a measured 0.
nlohmann::ordered_json optionalNumber(const std::optional<qint64> &value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// A run of 0 seconds reports a rate of 0 instead of dividing by zero.
double perSecond(double amount, double seconds)
{
    return seconds > 0 ? rounded(amount / seconds) : 0;
}

} // namespace

nlohmann::ordered_json RunFigures::toJson() const
{
    nlohmann::ordered_json errorList = nlohmann::ordered_json::array();
    for (const FileError &error : errors)
        errorList.push_back({{"path", utf8(error.path)}, {"message", utf8(error.message)}});
    // files_per_s is based on the indexed files: 8 indexed out of 10 in 4 seconds give 2, not 2.5.
    return {{"files", files},
            {"indexed", indexed},
            {"errors", errorList},
            {"seconds", rounded(seconds)},
            {"files_per_s", perSecond(double(indexed), seconds)},
            {"mb_per_s", perSecond(double(inputBytes) / (1024.0 * 1024.0), seconds)},
            {"chunks", optionalNumber(chunks)},
            {"db_bytes", optionalNumber(dbBytes)},
            {"covers_bytes", coversBytes},
            {"peak_rss_mb", rounded(peakRssMb())},
            {"pages", pages},
            {"input_bytes", inputBytes},
            {"threads", threads}};
}

} // namespace quarrylume::bench
