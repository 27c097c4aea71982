#pragma once

#include <QtGlobal>

#include <stop_token>

namespace quarrylume {

// Requests of one kind where only the newest one's answer counts (a list load,
// a search). Starting a request makes every earlier ticket stale and asks the
// earlier work to stop; an answer is applied only while its ticket is current.
// Used on one thread; the stop tokens may be read on any.
class LatestRequest {
public:
    class Ticket {
    public:
        // Asked to stop once a newer request started or the owner superseded it.
        std::stop_token stopToken() const { return m_stop; }

    private:
        friend class LatestRequest;
        Ticket(quint64 serial, std::stop_token stop) : m_serial(serial), m_stop(std::move(stop)) {}
        quint64 m_serial;
        std::stop_token m_stop;
    };

    LatestRequest() = default;
    LatestRequest(const LatestRequest &) = delete;
    LatestRequest &operator=(const LatestRequest &) = delete;
    ~LatestRequest() { m_stop.request_stop(); }

    Ticket start()
    {
        supersede();
        return Ticket(m_serial, m_stop.get_token());
    }

    // Makes the running request stale without starting another (a reset).
    void supersede()
    {
        m_stop.request_stop();
        m_stop = std::stop_source();
        ++m_serial;
    }

    bool isCurrent(const Ticket &ticket) const { return ticket.m_serial == m_serial; }

private:
    quint64 m_serial = 0;
    std::stop_source m_stop;
};

} // namespace quarrylume
