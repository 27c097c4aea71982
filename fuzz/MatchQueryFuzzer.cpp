// buildMatchQuery on any text: the expression it gives is empty or one that
// FTS5 accepts. The one exception is a leading NOT, which is kept on purpose
// (FTS5 rejects it and the search finds nothing); what follows it must be
// accepted on its own.
#include "FuzzSupport.h"

#include "store/LibrarySchema.h"
#include "store/MatchQueryBuilder.h"
#include "store/SqliteHandles.h"

#include <sqlite3.h>

#include <cstdlib>

namespace {

using namespace quarrylume;
using fuzzing::check;

// An in-memory library with the real schema and a few chunk rows, so that
// matching, ranking and snippets all run.
class FtsLibrary {
public:
    FtsLibrary()
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open(":memory:", &db) != SQLITE_OK)
            fuzzing::fail("cannot open an in-memory database");
        m_db.reset(db);
        if (createLibrarySchema(db))
            fuzzing::fail("cannot create the schema");
        const char *rows = "INSERT INTO fts_papers (paper_id, page_num, content) VALUES "
                           "('p1', 1, 'attention is all you need: self-attention in transformer models'),"
                           "('p1', 2, 'graph neural networks and NEAR neighbours, AND or NOT'),"
                           "('p2', 1, 'rock and roll l''attention under_score 注意力 机制 ﬁrst 2021')";
        if (sqlite3_exec(db, rows, nullptr, nullptr, nullptr) != SQLITE_OK)
            fuzzing::fail("cannot fill fts_papers", QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_stmt *statement = nullptr;
        const char *sql = "SELECT paper_id, snippet(fts_papers, 2, '...', '...', '...', 10), bm25(fts_papers) "
                          "FROM fts_papers WHERE fts_papers MATCH ? ORDER BY bm25(fts_papers) LIMIT 50";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            fuzzing::fail("cannot prepare the search", QString::fromUtf8(sqlite3_errmsg(db)));
        m_search.reset(statement);
    }

    // Whether FTS5 runs `expression` to the end; the error text when not.
    bool accepts(const QString &expression, QString &error)
    {
        sqlite3_stmt *statement = m_search.get();
        sqlite3_reset(statement);
        // Bound the way the store binds text: UTF-8 up to the first NUL.
        const QByteArray utf8 = expression.toUtf8();
        const qsizetype nul = utf8.indexOf('\0');
        sqlite3_bind_text(statement, 1, utf8.constData(), int(nul < 0 ? utf8.size() : nul), SQLITE_TRANSIENT);
        int rc = SQLITE_ROW;
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE)
            return true;
        error = QString::fromUtf8(sqlite3_errmsg(m_db.get()));
        return false;
    }

private:
    SqliteConnection m_db;
    SqliteStatement m_search;
};

FtsLibrary &library()
{
    static FtsLibrary instance;
    return instance;
}

void checkExpression(const QString &userText)
{
    const QString expression = matchquery::buildMatchQuery(userText);
    if (expression.isEmpty())
        return;
    const QString detail = QStringLiteral("input: %1\nexpression: %2").arg(userText, expression);
    QString error;
    if (expression.startsWith(QLatin1String("NOT "))) {
        const QString rest = expression.mid(4);
        check(!rest.isEmpty() && library().accepts(rest, error), "the expression after a leading NOT is rejected",
              detail + QStringLiteral("\nerror: ") + error);
        return;
    }
    check(library().accepts(expression, error), "FTS5 rejects the expression",
          detail + QStringLiteral("\nerror: ") + error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkExpression(fuzzing::utf8Text(data, size));
    checkExpression(fuzzing::utf16Units(data, size));
    return 0;
}
