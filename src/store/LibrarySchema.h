#pragma once

#include <QString>

#include <optional>

struct sqlite3;

namespace quarrylume {

// Connection settings, then migrations up to the current version; their
// results are ignored.
void configureConnection(sqlite3 *db);
void migrateLibrary(sqlite3 *db);
// Creates whatever tables are missing, all in one transaction that waits for
// the write lock like every statement (the busy timeout). Gives the reason when
// the schema could not be completed; a library is never left half-made.
std::optional<QString> createLibrarySchema(sqlite3 *db);

} // namespace quarrylume
