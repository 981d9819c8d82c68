#include "desktop/GraphicalDisplay.h"

// Systems without X and Wayland servers: their own platform is used, which
// TGraphicalDisplay leaves to Qt.
TDisplaySocket::~TDisplaySocket() = default;
TDisplaySocket::TDisplaySocket(TDisplaySocket&&) noexcept = default;
TDisplaySocket& TDisplaySocket::operator=(TDisplaySocket&&) noexcept = default;

TDisplaySocket ConnectToXServer(const QString&)
{
    return {};
}

bool WaylandServerReachable()
{
    return false;
}
