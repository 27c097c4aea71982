#pragma once

#include "model/Error.h"
#include "store/DatabaseManager.h"
#include "support/TempDataFolder.h"

#include <optional>
#include <vector>

namespace quarrylume::testing {

// FTS5 MATCH on a real library, through the store's own statement path: the
// error message when FTS5 rejects an expression, none when it accepts it.
class Fts5Probe {
public:
    explicit Fts5Probe(const std::vector<FTSRow> &rows) : m_db(m_folder.path())
    {
        m_db.insertFTSRows(QStringLiteral("0123456789abcdef0123456789abcdef"), rows);
        m_db.execute(QStringLiteral("CREATE TEMP TABLE match_probe (n INTEGER)"));
    }

    std::optional<QString> rejection(const QString &expression)
    {
        try {
            m_db.execute(QStringLiteral("INSERT INTO match_probe SELECT rowid FROM fts_papers WHERE fts_papers MATCH ?"),
                         {expression});
            return std::nullopt;
        } catch (const Error &error) {
            return error.description();
        }
    }

private:
    TempDataFolder m_folder;
    DatabaseManager m_db;
};

} // namespace quarrylume::testing
