#pragma once

struct sqlite3;

namespace quarrylume {

// Connection settings, migrations up to the current version, then the schema.
// Every result is ignored: a schema that failed leaves later statements to fail.
void configureConnection(sqlite3 *db);
void migrateLibrary(sqlite3 *db);
void createLibrarySchema(sqlite3 *db);

} // namespace quarrylume
