/*
 * Prepares the surroundings of a run: where its data and settings live, and a book lookup that has
 * nobody to answer it. The folders are passed on through environment variables, so useDataHome has
 * to come first; pointBookLookupAtClosedPort then writes into the settings that those variables
 * select.
 */
#include "BenchEnvironment.h"

#include "indexing/PDFIndexer.h"
#include "model/ApplicationSettings.h"
#include "model/Error.h"

#include <QDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quarrylume::bench {

void useDataHome(const QString &dataHome)
{
    // Made absolute so that the variables still name the same folder if the working directory
    // changes.
    const QString absolute = QDir(dataHome).absolutePath();
    qputenv("XDG_DATA_HOME", QFile::encodeName(absolute));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(absolute + QStringLiteral("/.config")));
}

QString applicationFolderIn(const QString &dataHome)
{
    return QDir(dataHome).absolutePath() + QStringLiteral("/Quarrylume");
}

int closedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw Error(QStringLiteral("Bench"), 3, QStringLiteral("cannot create a socket"));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    ::close(fd);
    if (!bound)
        throw Error(QStringLiteral("Bench"), 3, QStringLiteral("cannot find a free loopback port"));
    return ntohs(address.sin_port);
}

QString pointBookLookupAtClosedPort()
{
    const QString url = QStringLiteral("http://127.0.0.1:") + QString::number(closedLoopbackPort());
    const auto settings = applicationSettings();
    settings->setValue(QString::fromLatin1(PDFIndexer::BOOK_METADATA_BASE_URL_KEY), url);
    // Written out at once, so that settings objects opened later see the address.
    settings->sync();
    return url;
}

} // namespace quarrylume::bench
