#include "desktop/GraphicalDisplay.h"

// Systems without X and Wayland servers: their own platform is used, which
// TGraphicalDisplay leaves to Qt.
bool XServerReachable(const QString&)
{
    return false;
}

bool WaylandServerReachable()
{
    return false;
}
