#pragma once

#include <QThreadPool>

namespace quarrylume {

// The named thread pools that library work runs on, so the GUI thread never
// waits for the database, a PDF or the network.
class WorkerPools {
public:
    static constexpr int DATABASE_THREADS = 4;
    // Indexing tasks of one import that run at once.
    static constexpr int IMPORT_CONCURRENCY = 6;

    WorkerPools();
    // Stops and drains, as below.
    ~WorkerPools();
    WorkerPools(const WorkerPools &) = delete;
    WorkerPools &operator=(const WorkerPools &) = delete;

    // The process-wide pools; drained when the QCoreApplication is destroyed.
    static WorkerPools &shared();

    // Drops the indexing work not yet begun, then waits for every task that
    // runs and for the database calls queued. Blocks; the GUI thread calls it
    // only at the end of the application.
    void stopAndDrain();

    // Service and database calls.
    QThreadPool &database() { return m_database; }
    // Indexing of imported files.
    QThreadPool &imports() { return m_imports; }

private:
    QThreadPool m_database;
    QThreadPool m_imports;
};

} // namespace quarrylume
