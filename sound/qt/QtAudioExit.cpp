#include "sound/qt/QtAudioExit.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#ifdef __GLIBC__
namespace {

void EndNow(int status, void*)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace
#endif

void EndBeforeQtAudioTeardownAtExit([[maybe_unused]] TQtAudioUse use)
{
#ifdef __GLIBC__
    // Capture starts on its own thread, playback on the window thread.
    static std::array<std::once_flag, 3> registered;
    // on_exit, unlike atexit, hands the handler the exit status.
    std::call_once(registered[size_t(use)], [] { on_exit(EndNow, nullptr); });
#endif
}
