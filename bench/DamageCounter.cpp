/*
 * Counts how often another program's window is redrawn, by listening to the X server's DAMAGE
 * events over a connection of its own. Watch finds the window by process id and attaches a damage
 * object to it; it must have returned true before Count, NextFrame or Picture is called, as these
 * use the connection unchecked. Count clears old damage and then calls NextFrame until the span
 * ends. NextFrame empties the damage region after each event, which is what lets the next drawing
 * raise another.
 */
#include "DamageCounter.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The process id a Qt window announces in _NET_WM_PID, or -1.
long WindowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Xlib returns format 32 items as longs, even where a long has 64 bits, hence the cast below.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
            == Success
        && data != nullptr && format == 32 && items == 1)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr)
        XFree(data);
    return pid;
}

// The viewable top-level window of `pid` (no window manager: children of
// the root), or 0.
Window ShownWindow(Display* display, long pid)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && WindowPid(display, children[i]) == pid)
            found = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

} // namespace

struct DamageCounter::Connection
{
    Display* Server = nullptr;
    int EventBase = 0;
    Damage WindowDamage = 0;
    Window Watched = 0;

    // The damage object goes with the connection (or with the window, when
    // the program has already closed it).
    ~Connection() { XCloseDisplay(Server); }
};

// Defined here because destroying the owned Connection needs its complete type.
DamageCounter::DamageCounter() = default;
DamageCounter::~DamageCounter() = default;

bool DamageCounter::Watch(const std::string& display, long pid, std::chrono::milliseconds timeout)
{
    Display* server = XOpenDisplay(display.c_str());
    if (server == nullptr) {
        FError = "cannot open display " + display;
        return false;
    }
    // Owned from here on, so the failure returns below need not close the display. Server is set
    // at once, since the destructor closes it unconditionally.
    FConnection = std::make_unique<Connection>();
    FConnection->Server = server;
    int errorBase = 0;
    if (XDamageQueryExtension(server, &FConnection->EventBase, &errorBase) == 0) {
        FError = "the X server has no DAMAGE extension";
        return false;
    }
    const auto deadline = Clock::now() + timeout;
    Window window = 0;
    // The window is looked for before the deadline is tested, so even a zero timeout makes one
    // attempt.
    while ((window = ShownWindow(server, pid)) == 0) {
        if (Clock::now() > deadline) {
            FError = "the program shows no window";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FConnection->Watched = window;
    // NonEmpty sends one event when the region goes from empty to damaged; further drawing before
    // the next subtract adds no event, so it counts as the same frame.
    FConnection->WindowDamage = XDamageCreate(server, window, XDamageReportNonEmpty);
    XSync(server, False);
    return true;
}

long DamageCounter::Count(std::chrono::milliseconds span)
{
    Display* server = FConnection->Server;
    // Damage from before the span is not counted.
    XDamageSubtract(server, FConnection->WindowDamage, 0, 0);
    // Once the server has answered, events from before the subtract are in the local queue, where
    // the loop discards them.
    XSync(server, False);
    while (XPending(server) > 0) {
        XEvent event;
        XNextEvent(server, &event);
    }

    long frames = 0;
    const auto end = Clock::now() + span;
    while (NextFrame(end))
        ++frames;
    return frames;
}

std::optional<Clock::time_point> DamageCounter::NextFrame(Clock::time_point until)
{
    Display* server = FConnection->Server;
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
        while (XPending(server) > 0) {
            XEvent event;
            XNextEvent(server, &event);
            if (event.type == FConnection->EventBase + XDamageNotify) {
                // Repaired at once, so the next drawing reports again.
                XDamageSubtract(server, FConnection->WindowDamage, 0, 0);
                XFlush(server);
                return now;
            }
        }
        // Sleeps until the server sends something or the time is up. Rounding up keeps a remainder
        // of 0.4 ms from becoming a timeout of 0, which would spin.
        pollfd descriptor{ConnectionNumber(server), POLLIN, 0};
        poll(&descriptor, 1, int(std::chrono::ceil<std::chrono::milliseconds>(until - now).count()));
    }
    return std::nullopt;
}

QImage DamageCounter::Picture()
{
    Display* server = FConnection->Server;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(server, FConnection->Watched, &attributes) == 0)
        return QImage();
    XImage* image = XGetImage(server, FConnection->Watched, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return QImage();
    QImage picture;
    // The 24-bit visuals of Xvfb keep a pixel in 32 bits, red in the high byte.
    if (image->bits_per_pixel == 32)
        picture = QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height,
                         image->bytes_per_line, QImage::Format_RGB32)
                      .copy();
    // Frees the pixels too, which is why the picture had to be a deep copy.
    XDestroyImage(image);
    return picture;
}
