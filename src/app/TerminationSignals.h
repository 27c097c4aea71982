#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <array>
#include <signal.h>

namespace quarrylume {

// SIGTERM, SIGINT and SIGHUP (the end of a desktop session, Ctrl-C, a closed
// terminal) quit the application the way its Quit command does, so the
// reading session is written and the exit status is 0. The handler only
// writes to a pipe; the GUI thread reads it. The handlers stay for the whole
// quit: a session's end sends SIGTERM and SIGHUP together, and the second one
// must not cut the first one's quit short.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    static constexpr std::array SIGNALS{SIGTERM, SIGINT, SIGHUP};

    // One instance at a time; it restores the previous handlers when it goes.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool installed() const { return m_notifier != nullptr; }

private:
    void received();

    int m_pipe[2] = {-1, -1};
    std::array<struct sigaction, SIGNALS.size()> m_previous{};
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace quarrylume
