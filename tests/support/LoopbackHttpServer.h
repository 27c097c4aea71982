#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <thread>
#include <vector>

namespace quarrylume::testing {

// A small real HTTP/1.1 server on 127.0.0.1 (a free port), serving on its own
// thread. One answer per connection ("Connection: close"). Routes are set per
// test; every request target (path and query) is recorded.
class LoopbackHttpServer {
public:
    struct Response {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        bool neverAnswer = false; // read the request, then keep the connection silent
        QByteArray location; // a Location header, when set
        bool announceLength = true; // false: no Content-Length, the body ends as the connection closes

        static Response json(QByteArray body, int status = 200);
        static Response page(int status, QByteArray contentType, QByteArray body);
        static Response silent();
        static Response redirect(QByteArray location, int status = 302);
    };

    LoopbackHttpServer(); // listening when constructed; throws std::runtime_error otherwise
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    quint16 port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // `target` is a path ("/api/books") or a full target with its query; a
    // full-target route wins. Unrouted requests get 404 text/plain.
    void setRoute(const QString &target, Response response);
    QStringList requests() const;

    // From now on each connection is accepted and kept, unread and unanswered,
    // until the test lets it go: answerHeld() serves the held ones as usual
    // (and stops holding), dropHeld() closes them unanswered (a client that
    // speaks TLS sees its handshake fail).
    void holdConnections();
    qsizetype heldConnections() const;
    void answerHeld();
    void dropHeld();

private:
    void serve();
    void wake(char command);
    void releaseHeld(bool answering);
    bool keptHeld(int connection);
    void answer(int connection);
    Response responseFor(const QString &target) const;

    int m_listener = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    QHash<QString, Response> m_routes;
    QStringList m_requests;
    bool m_holding = false;
    std::vector<int> m_heldConnections;
    std::vector<int> m_silentConnections; // serving thread only
    std::thread m_thread;
};

} // namespace quarrylume::testing
