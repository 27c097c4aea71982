#pragma once

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

namespace quarrylume::testing {

// Keeps `pool` (made single-threaded) busy until released, so the work handed
// to it after the gate runs, and answers, only when a test says.
class PoolGate {
public:
    explicit PoolGate(QThreadPool &pool)
    {
        pool.setMaxThreadCount(1);
        pool.start([open = m_open] { open->acquire(); });
    }
    ~PoolGate() { release(); }
    PoolGate(const PoolGate &) = delete;
    PoolGate &operator=(const PoolGate &) = delete;

    void release()
    {
        if (!m_released)
            m_open->release();
        m_released = true;
    }

private:
    // Shared with the blocking task, which may still be leaving acquire() when the gate goes.
    std::shared_ptr<QSemaphore> m_open = std::make_shared<QSemaphore>();
    bool m_released = false;
};

} // namespace quarrylume::testing
