#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

namespace quarrylume {
class DatabaseManager;
class NativeSearchService;
}

namespace quarrylume::bench {

class BareConnection;

// Times one query `repeat` times (after one untimed first call, reported as
// first_ms) through NativeSearchService::search and searchInPaper; the
// full-text statement of the search alone through the store's read-only
// connection (search_store); and bare through sqlite3 the very statements the service
// ran, with their parameters, as its statement observer saw them: the
// full-text statement of the search, every statement of the in-paper search. The in-paper search looks in `paperId`,
// or else in the best result's paper; it is left out when there is neither.
nlohmann::ordered_json measureSearch(DatabaseManager &db, const NativeSearchService &search, const BareConnection &bare,
                                     const QString &query, int repeat, const std::optional<QString> &paperId);

} // namespace quarrylume::bench
