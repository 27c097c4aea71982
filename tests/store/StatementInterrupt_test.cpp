/*
 * Checks on in-memory SQLite databases that StatementInterrupt carries a stop request over to a
 * connection, whether the stop comes while a statement runs or before it starts. Both tests step a
 * query without an end, so SQLITE_INTERRUPT can come just from the stop, and the second also shows
 * that the connection recovers.
 */
#include "store/SqliteHandles.h"
#include "store/StatementInterrupt.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <future>

using namespace quarrylume;

namespace {

// Never ends by itself: one row after another until it is interrupted.
const char *const ENDLESS = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c";

SqliteConnection memoryConnection()
{
    // Every :memory: connection has a database of its own, so the tests share nothing.
    sqlite3 *raw = nullptr;
    sqlite3_open(":memory:", &raw);
    return SqliteConnection(raw);
}

SqliteStatement prepared(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *raw = nullptr;
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns one.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &raw, nullptr), SQLITE_OK);
    return SqliteStatement(raw);
}

// Steps until the statement stops giving rows; its last result code.
int stepToEnd(sqlite3_stmt *statement, std::promise<void> *firstRow = nullptr)
{
    int rc = sqlite3_step(statement);
    // Done once, outside the loop, because setting a promise a second time throws.
    if (firstRow && rc == SQLITE_ROW)
        firstRow->set_value();
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    return rc;
}

} // namespace

TEST(StatementInterruptTest, AStopInterruptsTheStatementRunning)
{
    const SqliteConnection db = memoryConnection();
    std::stop_source stop;
    const StatementInterrupt interrupt(db.get(), stop.get_token());
    const SqliteStatement statement = prepared(db.get(), ENDLESS);
    std::promise<void> running;
    std::future<void> firstRow = running.get_future();
    auto stepping = std::async(std::launch::async, [&] { return stepToEnd(statement.get(), &running); });

    // Waiting for a row guarantees that the statement is under way when the stop arrives.
    firstRow.wait();
    stop.request_stop();
    if (stepping.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        sqlite3_interrupt(db.get()); // lets the thread end before the test fails
        stepping.wait();
        FAIL() << "the statement went on after the stop";
    }
    EXPECT_EQ(stepping.get(), SQLITE_INTERRUPT);
}

TEST(StatementInterruptTest, AStopBeforeTheStatementStartsStillStopsIt)
{
    const SqliteConnection db = memoryConnection();
    std::stop_source stop;
    // sqlite3_interrupt alone does not affect statements started after it has returned, so this
    // order needs more than a single interrupt at the time of the stop.
    stop.request_stop();
    {
        const StatementInterrupt interrupt(db.get(), stop.get_token());
        const SqliteStatement statement = prepared(db.get(), ENDLESS);
        EXPECT_EQ(stepToEnd(statement.get()), SQLITE_INTERRUPT);
    }
    // Once it is gone, the connection runs its statements to the end again.
    const SqliteStatement counting = prepared(
        db.get(), "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 100000) SELECT count(*) FROM c");
    ASSERT_EQ(sqlite3_step(counting.get()), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(counting.get(), 0), 100000);
}
