#include "library/ImportChildren.h"

#include "library/PoolHandOff.h"
#include "model/Error.h"

#include <QFutureWatcher>
#include <QMetaObject>

#include <exception>

namespace quarrylume {

namespace {

ImportChildren::Result indexOne(const LibraryServices::IndexFile &indexFile, const QString &path,
                                const std::stop_token &stop)
{
    if (stop.stop_requested())
        return {};
    try {
        indexFile(path, stop);
        return {.path = path, .failure = std::nullopt};
    } catch (const Error &error) {
        return {.path = path, .failure = error.description()};
    } catch (const std::exception &error) {
        // Not the indexer's own error, but still this file's failure.
        return {.path = path, .failure = QString::fromLocal8Bit(error.what())};
    }
}

} // namespace

ImportChildren::ImportChildren(QThreadPool &pool, LibraryServices::IndexFile indexFile, std::stop_token stop)
    : m_pool(pool), m_indexFile(std::move(indexFile)), m_stop(std::move(stop))
{
}

void ImportChildren::submit(const QString &path)
{
    auto *watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        poolhandoff::takeOver();
        deliver(watcher->result());
        watcher->deleteLater();
    });
    watcher->setFuture(poolhandoff::runOnPool<Result>(
        m_pool, [indexFile = m_indexFile, path, stop = m_stop] { return indexOne(indexFile, path, stop); }));
    ++m_submitted;
}

ImportChildren::NextResult ImportChildren::next()
{
    ++m_taken;
    return NextResult(*this);
}

void ImportChildren::deliver(Result result)
{
    m_finished.enqueue(std::move(result));
    if (!m_waiting)
        return;
    // Resumed from the event loop, not from inside the watcher's signal: the
    // import may end and destroy this object as soon as it runs again.
    const std::coroutine_handle<> waiting = std::exchange(m_waiting, {});
    QMetaObject::invokeMethod(this, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
}

} // namespace quarrylume
