#pragma once

#include <nlohmann/json.hpp>

namespace quarrylume::bench {

// Keeps standard output for the one JSON result of a run: the original
// descriptor is set aside and descriptor 1 is pointed at standard error, so the
// lines the library code prints never mix with the result.
class ResultChannel {
public:
    ResultChannel();
    ~ResultChannel();
    ResultChannel(const ResultChannel &) = delete;
    ResultChannel &operator=(const ResultChannel &) = delete;

    void write(const nlohmann::ordered_json &result) const;

private:
    int m_result = -1;
};

} // namespace quarrylume::bench
