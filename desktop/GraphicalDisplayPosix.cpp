/*
 * Probes display servers by connecting a stream socket and sending nothing. ConnectToXServer turns
 * a display string into a socket path or a TCP host and port and hands the open socket to the
 * caller; WaylandServerReachable closes its own as soon as the answer is known. TDisplaySocket
 * carries the descriptor through these steps as its sole owner, and a failed attempt comes back as
 * a closed object.
 */
#include "desktop/GraphicalDisplay.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstddef>
#include <cstring>
#include <utility>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// X servers listen on 6000 + display number.
constexpr int XTcpPortBase = 6000;

// A stream socket of the domain connected to the address; closed when the
// connection fails.
TDisplaySocket connected(int domain, const sockaddr* address, socklen_t length)
{
    const int descriptor = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return {};
    // The object owns the descriptor from here, so the failure return below closes it.
    TDisplaySocket socket(descriptor);
    if (::connect(descriptor, address, length) != 0)
        return {};
    return socket;
}

// `abstract`: Linux's abstract namespace, where X servers listen beside the
// file in /tmp/.X11-unix (and the file may be missing in a container).
TDisplaySocket connectToUnixSocket(const QByteArray& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    // At least one byte must stay free, which leaves a zero after the path; the abstract form
    // spends another on its leading zero.
    if (path.isEmpty() || offset + std::size_t(path.size()) >= sizeof(address.sun_path))
        return {};
    std::memcpy(address.sun_path + offset, path.constData(), std::size_t(path.size()));
    // An abstract name consists of every byte the length covers, so the unused rest of sun_path
    // must not be counted.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + std::size_t(path.size()));
    return connected(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

TDisplaySocket connectOverTcp(const QByteArray& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return {};
    TDisplaySocket socket;
    // Tries the addresses in the resolver's order until one accepts.
    for (const addrinfo* entry = found; entry != nullptr && !socket.IsOpen(); entry = entry->ai_next)
        socket = connected(entry->ai_family, entry->ai_addr, entry->ai_addrlen);
    ::freeaddrinfo(found);
    return socket;
}

} // namespace

TDisplaySocket::~TDisplaySocket()
{
    if (FDescriptor >= 0)
        ::close(FDescriptor);
}

// The source is left at -1, so its destructor closes nothing.
TDisplaySocket::TDisplaySocket(TDisplaySocket&& other) noexcept
    : FDescriptor(std::exchange(other.FDescriptor, -1))
{
}

TDisplaySocket& TDisplaySocket::operator=(TDisplaySocket&& other) noexcept
{
    if (this != &other) {
        if (FDescriptor >= 0)
            ::close(FDescriptor);
        FDescriptor = std::exchange(other.FDescriptor, -1);
    }
    return *this;
}

TDisplaySocket ConnectToXServer(const QString& display)
{
    // [protocol/][host]:number[.screen]; a path (as launchd hands out) is
    // the socket itself.
    if (display.startsWith(QLatin1Char('/')))
        return connectToUnixSocket(QFile::encodeName(display), false);
    // The last colon separates the number, so an IPv6 host keeps its own: "::1:0" gives host "::1"
    // and number 0.
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    QString host = display.left(colon);
    // Drops a protocol prefix: "tcp/localhost:10.0" gives localhost, and the number 10 leads to
    // port 6010.
    host = host.section(QLatin1Char('/'), -1);
    bool isNumber = false;
    const int number = display.mid(colon + 1).section(QLatin1Char('.'), 0, 0).toInt(&isNumber);
    if (!isNumber || number < 0)
        return {};
    if (host.isEmpty() || host == QLatin1String("unix")) {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        TDisplaySocket socket = connectToUnixSocket(path, false);
        return socket.IsOpen() ? std::move(socket) : connectToUnixSocket(path, true);
    }
    return connectOverTcp(host.toLocal8Bit(), XTcpPortBase + number);
}

bool WaylandServerReachable()
{
    // A compositor that started us may hand over a connected socket.
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true;
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (name.isEmpty())
        name = QStringLiteral("wayland-0");
    // A bare name such as "wayland-0" is a socket inside XDG_RUNTIME_DIR; an absolute path needs
    // no such folder.
    if (!QDir::isAbsolutePath(name)) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        name = QDir(runtime).filePath(name);
    }
    return connectToUnixSocket(QFile::encodeName(name), false).IsOpen();
}
