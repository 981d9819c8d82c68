#include "desktop/GraphicalDisplay.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstddef>
#include <cstring>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// X servers listen on 6000 + display number.
constexpr int XTcpPortBase = 6000;

class TSocket
{
public:
    explicit TSocket(int domain)
        : FDescriptor(::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
    }
    ~TSocket()
    {
        if (FDescriptor >= 0)
            ::close(FDescriptor);
    }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;

    bool Connect(const sockaddr* address, socklen_t length) const
    {
        return FDescriptor >= 0 && ::connect(FDescriptor, address, length) == 0;
    }

private:
    int FDescriptor;
};

// `abstract`: Linux's abstract namespace, where X servers listen beside the
// file in /tmp/.X11-unix (and the file may be missing in a container).
bool unixSocketReachable(const QByteArray& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.isEmpty() || offset + std::size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), std::size_t(path.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + std::size_t(path.size()));
    return TSocket(AF_UNIX).Connect(reinterpret_cast<const sockaddr*>(&address), length);
}

bool tcpReachable(const QByteArray& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    bool reached = false;
    for (const addrinfo* entry = found; entry != nullptr && !reached; entry = entry->ai_next)
        reached = TSocket(entry->ai_family).Connect(entry->ai_addr, entry->ai_addrlen);
    ::freeaddrinfo(found);
    return reached;
}

} // namespace

bool XServerReachable(const QString& display)
{
    // [protocol/][host]:number[.screen]; a path (as launchd hands out) is
    // the socket itself.
    if (display.startsWith(QLatin1Char('/')))
        return unixSocketReachable(QFile::encodeName(display), false);
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    QString host = display.left(colon);
    host = host.section(QLatin1Char('/'), -1);
    bool isNumber = false;
    const int number = display.mid(colon + 1).section(QLatin1Char('.'), 0, 0).toInt(&isNumber);
    if (!isNumber || number < 0)
        return false;
    if (host.isEmpty() || host == QLatin1String("unix")) {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        return unixSocketReachable(path, false) || unixSocketReachable(path, true);
    }
    return tcpReachable(host.toLocal8Bit(), XTcpPortBase + number);
}

bool WaylandServerReachable()
{
    // A compositor that started us may hand over a connected socket.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true;
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = QStringLiteral("wayland-0");
    if (!QDir::isAbsolutePath(name)) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        name = QDir(runtime).filePath(name);
    }
    return unixSocketReachable(QFile::encodeName(name), false);
}
