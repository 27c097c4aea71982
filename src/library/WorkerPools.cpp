#include "library/WorkerPools.h"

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
    m_imports.waitForDone();
    m_database.waitForDone();
}

WorkerPools &WorkerPools::shared()
{
    static WorkerPools instance;
    return instance;
}

} // namespace quarrylume
