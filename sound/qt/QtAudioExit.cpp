#include "sound/qt/QtAudioExit.h"

#include <cstdio>
#include <cstdlib>

#ifdef __GLIBC__
namespace {

void EndNow(int status, void*)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace
#endif

void EndBeforeQtAudioTeardownAtExit()
{
#ifdef __GLIBC__
    // on_exit, unlike atexit, hands the handler the exit status.
    [[maybe_unused]] static const bool registered = on_exit(EndNow, nullptr) == 0;
#endif
}
