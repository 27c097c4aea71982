#include "reader/ReaderServices.h"

#include "reader/SessionManager.h"
#include "store/NativeLibraryService.h"
#include "store/NativeSearchService.h"

namespace quarrylume {

namespace {

class ReaderPool : public QThreadPool {
public:
    ReaderPool()
    {
        setObjectName(QStringLiteral("Quarrylume reader"));
        setMaxThreadCount(ReaderServices::READER_THREADS);
    }
};

QThreadPool &sharedPool()
{
    // Made after the services it serves (see shared()), so it is destroyed
    // first, waiting for the calls still running.
    static ReaderPool pool;
    return pool;
}

} // namespace

ReaderServices ReaderServices::shared()
{
    return ReaderServices{NativeLibraryService::shared(), NativeSearchService::shared(), SessionManager::shared(),
                          sharedPool()};
}

} // namespace quarrylume
