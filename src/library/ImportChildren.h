#pragma once

#include "library/LibraryServices.h"

#include <QObject>
#include <QQueue>
#include <QString>
#include <QThreadPool>

#include <coroutine>
#include <optional>
#include <stop_token>

namespace quarrylume {

// The indexing tasks of one import. Each indexes one file on the import pool;
// their results come back on the GUI thread one at a time, in the order the
// tasks finish. Lives in the import coroutine: when it goes, results still to
// come are dropped (the tasks themselves end at their stop token).
class ImportChildren final : public QObject {
public:
    // What one task gives back.
    struct Result {
        std::optional<QString> path; // none: the import was cancelled before the task began
        std::optional<QString> failure; // the failure's message; none when indexed
    };

    // Awaits the next result; ready at once when one is waiting.
    class NextResult {
    public:
        explicit NextResult(ImportChildren &children) : m_children(children) {}
        bool await_ready() const noexcept { return !m_children.m_finished.isEmpty(); }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { m_children.m_waiting = waiting; }
        Result await_resume() { return m_children.m_finished.dequeue(); }

    private:
        ImportChildren &m_children;
    };

    ImportChildren(QThreadPool &pool, LibraryServices::IndexFile indexFile, std::stop_token stop);

    // Starts a task for the file.
    void submit(const QString &path);
    // Tasks whose result has not been taken yet.
    qsizetype pending() const { return m_submitted - m_taken; }
    // Await (as a named local) with at least one task pending.
    NextResult next();

private:
    void deliver(Result result);

    QThreadPool &m_pool;
    LibraryServices::IndexFile m_indexFile;
    std::stop_token m_stop;
    QQueue<Result> m_finished;
    std::coroutine_handle<> m_waiting;
    qsizetype m_submitted = 0;
    qsizetype m_taken = 0;
};

} // namespace quarrylume
