#include "library/WorkerPools.h"

#include <QCoreApplication>

namespace quarrylume {

WorkerPools::WorkerPools()
{
    m_database.setObjectName(QStringLiteral("Quarrylume database"));
    m_database.setMaxThreadCount(DATABASE_THREADS);
    m_imports.setObjectName(QStringLiteral("Quarrylume import"));
    m_imports.setMaxThreadCount(IMPORT_CONCURRENCY);
}

WorkerPools::~WorkerPools()
{
    stopAndDrain();
}

void WorkerPools::stopAndDrain()
{
    // Indexing and re-tagging that has not begun is dropped, as a cancelled
    // import drops it; what runs finishes its file, and every database call
    // already asked for (edits included) is made.
    m_imports.clear();
    m_imports.waitForDone();
    m_database.waitForDone();
}

namespace {

void drainSharedPools()
{
    WorkerPools::shared().stopAndDrain();
}

} // namespace

WorkerPools &WorkerPools::shared()
{
    // The work on these pools uses process-wide instances that are themselves
    // first made on a worker (the indexer, the compiled keyword rules), so they
    // are destroyed before this one would be. The pools are drained while the
    // application object goes, before main returns and any of them is destroyed.
    static WorkerPools instance;
    static const bool drainedWithTheApplication = [] {
        qAddPostRoutine(drainSharedPools);
        return true;
    }();
    (void)drainedWithTheApplication;
    return instance;
}

} // namespace quarrylume
