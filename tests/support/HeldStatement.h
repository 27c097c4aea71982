#pragma once

#include <QSemaphore>
#include <QString>

#include <atomic>
#include <utility>

namespace quarrylume::testing {

// Holds the next statement that begins with `prefix`, once armed, on the
// worker that runs it and with the database turn to itself, until released.
// It holds for at most HOLD_LIMIT_MS, so work that is handed back only once it
// has ended still ends. Fed from a statement observer, on any thread.
class HeldStatement {
public:
    static constexpr int HOLD_LIMIT_MS = 150;

    explicit HeldStatement(QString prefix) : m_prefix(std::move(prefix)) {}

    void arm() { m_armed = true; }

    // True when it held this statement.
    bool observe(const QString &sql)
    {
        if (!sql.startsWith(m_prefix) || !m_armed.exchange(false))
            return false;
        m_release.tryAcquire(m_release.available()); // left from a release that came late
        m_holding = true;
        m_reached.release();
        m_release.tryAcquire(1, HOLD_LIMIT_MS);
        m_holding = false;
        return true;
    }

    // Waits until the armed statement has been reached.
    bool waitUntilReached() { return m_reached.tryAcquire(1, 5000); }
    bool holding() const { return m_holding; }

    void release()
    {
        if (m_holding)
            m_release.release();
    }

private:
    const QString m_prefix;
    std::atomic<bool> m_armed = false;
    std::atomic<bool> m_holding = false;
    QSemaphore m_reached;
    QSemaphore m_release;
};

} // namespace quarrylume::testing
