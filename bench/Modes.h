#pragma once

#include "BenchArguments.h"

#include <nlohmann/json.hpp>

namespace quarrylume::bench {

// Each mode returns the one JSON object of its run, or throws quarrylume::Error.

// {"match", "parsed"} for the text.
nlohmann::ordered_json runQueryMode(const BenchArguments &arguments);
// Search latencies in the library of --data.
nlohmann::ordered_json runSearchMode(const BenchArguments &arguments);
// The bare engine on every PDF under a folder.
nlohmann::ordered_json runLimitMode(const BenchArguments &arguments);
// The import pipeline on every PDF under a folder, into a fresh data home.
nlohmann::ordered_json runImportMode(const BenchArguments &arguments, const QString &dataHome);
// Grows a copy of an imported library and times the writes and searches.
nlohmann::ordered_json runScaleMode(const BenchArguments &arguments);
// A paper write's wait and a superseded search's stop while a search runs.
nlohmann::ordered_json runContentionMode(const BenchArguments &arguments);
// One read of the filtered paper list for a query's field filters.
nlohmann::ordered_json runFilterMode(const BenchArguments &arguments);

} // namespace quarrylume::bench
