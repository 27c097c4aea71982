#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace quarrylume::testing {

namespace {

// Limits each wait for more bytes, not the whole request head, so a client that keeps trickling
// data can take longer than this.
constexpr int READ_TIMEOUT_MS = 5000;
constexpr qsizetype MAX_HEADER_BYTES = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The request head up to the blank line, or empty when the client went quiet or away.
QByteArray readRequestHead(int connection)
{
    QByteArray head;
    char buffer[4096];
    // The size is checked before each read, so the head can pass the limit by up to one buffer. A
    // head that reaches the limit without a blank line is still returned and parsed.
    while (!head.contains("\r\n\r\n") && head.size() < MAX_HEADER_BYTES) {
        pollfd ready{connection, POLLIN, 0};
        if (::poll(&ready, 1, READ_TIMEOUT_MS) <= 0)
            return {};
        const ssize_t received = ::recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            return {};
        head.append(buffer, qsizetype(received));
    }
    return head;
}

// "GET /path?query HTTP/1.1" gives "/path?query".
QString requestTarget(const QByteArray &head)
{
    const QByteArray line = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = line.split(' ');
    return parts.size() >= 2 ? QString::fromLatin1(parts[1]) : QString();
}

// One send may take only part of the bytes, so the loop continues from the offset reached.
// MSG_NOSIGNAL turns a client that has gone away into an error return, where SIGPIPE would end the
// whole process.
void sendAll(int connection, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(connection, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += n;
    }
}

} // namespace

LoopbackHttpServer::Response LoopbackHttpServer::Response::json(QByteArray body, int status)
{
    return page(status, "application/json", std::move(body));
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::page(int status, QByteArray contentType, QByteArray body)
{
    Response response;
    response.status = status;
    response.contentType = std::move(contentType);
    response.body = std::move(body);
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::redirect(QByteArray location, int status)
{
    // The empty content type makes answer() leave out the Content-Type header.
    Response response = page(status, {}, {});
    response.location = std::move(location);
    return response;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::silent()
{
    Response response = page(200, {}, {});
    response.neverAnswer = true;
    return response;
}

LoopbackHttpServer::LoopbackHttpServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int wake[2];
    if (m_listener < 0 || ::pipe2(wake, O_CLOEXEC) != 0)
        throw std::runtime_error("LoopbackHttpServer: no socket");
    m_wakeRead = wake[0];
    m_wakeWrite = wake[1];

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back into the
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 64) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("LoopbackHttpServer: cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    // Started last, when the socket already listens and the port is known, so clients may connect
    // as soon as the constructor returns.
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The thread must end before the descriptors are closed, since it polls and reads them until
    // then.
    if (m_thread.joinable()) {
        wake('s');
        m_thread.join();
    }
    for (const int fd : {m_listener, m_wakeRead, m_wakeWrite}) {
        if (fd >= 0)
            ::close(fd);
    }
}

QString LoopbackHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void LoopbackHttpServer::setRoute(const QString &target, Response response)
{
    std::lock_guard lock(m_mutex);
    m_routes.insert(target, std::move(response));
}

QStringList LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackHttpServer::holdConnections()
{
    std::lock_guard lock(m_mutex);
    m_holding = true;
}

qsizetype LoopbackHttpServer::heldConnections() const
{
    std::lock_guard lock(m_mutex);
    return qsizetype(m_heldConnections.size());
}

void LoopbackHttpServer::answerHeld()
{
    // Only queues the command: the held connections are answered later, on the serving thread.
    wake('a');
}

void LoopbackHttpServer::dropHeld()
{
    wake('d');
}

void LoopbackHttpServer::wake(char command)
{
    [[maybe_unused]] const ssize_t written = ::write(m_wakeWrite, &command, 1);
}

// Serving thread: the held connections leave the list before they are served.
void LoopbackHttpServer::releaseHeld(bool answering)
{
    // Taken out under the lock but served outside it, because answer() locks the same mutex and
    // may wait on a client.
    std::vector<int> held;
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        held.swap(m_heldConnections);
    }
    for (const int connection : held) {
        if (answering)
            answer(connection);
        else
            ::close(connection);
    }
}

LoopbackHttpServer::Response LoopbackHttpServer::responseFor(const QString &target) const
{
    std::lock_guard lock(m_mutex);
    // An exact match wins over the bare path: "/a?x=1" is looked up whole first, then as "/a".
    // Without a question mark, left(-1) gives the whole target again.
    if (const auto exact = m_routes.constFind(target); exact != m_routes.constEnd())
        return *exact;
    const QString path = target.left(target.indexOf(QLatin1Char('?')));
    if (const auto byPath = m_routes.constFind(path); byPath != m_routes.constEnd())
        return *byPath;
    return Response::page(404, "text/plain", "not found");
}

void LoopbackHttpServer::serve()
{
    for (;;) {
        pollfd ready[2] = {{m_listener, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // The pipe is looked at before the listener, so a pending command takes effect before the
        // next connection is accepted. One byte is read per round, which keeps queued commands in
        // order.
        if (ready[1].revents != 0) {
            char command = 's';
            if (::read(m_wakeRead, &command, 1) != 1 || command == 's')
                break;
            releaseHeld(command == 'a');
            continue;
        }
        if (ready[0].revents & POLLIN) {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0 && !keptHeld(connection))
                answer(connection);
        }
    }
    // Held connections are closed unanswered when the loop ends.
    releaseHeld(false);
    for (const int connection : m_silentConnections)
        ::close(connection);
    m_silentConnections.clear();
}

bool LoopbackHttpServer::keptHeld(int connection)
{
    std::lock_guard lock(m_mutex);
    // True means the list now owns the descriptor, and the caller must neither answer nor close
    // it.
    if (m_holding)
        m_heldConnections.push_back(connection);
    return m_holding;
}

void LoopbackHttpServer::answer(int connection)
{
    const QByteArray head = readRequestHead(connection);
    if (head.isEmpty()) {
        ::close(connection);
        return;
    }
    const QString target = requestTarget(head);
    {
        // Recorded before any answer goes out, so a client that has its response finds its request
        // listed, and silent routes are recorded too. The lock ends here because responseFor()
        // takes it again.
        std::lock_guard lock(m_mutex);
        m_requests.append(target);
    }
    const Response response = responseFor(target);
    if (response.neverAnswer) {
        // Kept open so that the client goes on waiting; serve() closes these when it ends. Only
        // the serving thread touches this list, so it needs no lock.
        m_silentConnections.push_back(connection);
        return;
    }
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
        + "\r\n";
    if (!response.contentType.isEmpty())
        bytes += "Content-Type: " + response.contentType + "\r\n";
    if (!response.location.isEmpty())
        bytes += "Location: " + response.location + "\r\n";
    // Without an announced length, the client learns where the body ends from the connection
    // closing.
    if (response.announceLength)
        bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    bytes += "Connection: close\r\n\r\n";
    bytes += response.body;
    sendAll(connection, bytes);
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
}

} // namespace quarrylume::testing
