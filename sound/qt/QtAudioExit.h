#pragma once

// Qt 6.4's PulseAudio engines, static objects inside Qt Multimedia, hang up
// on the sound server at exit without holding their loop's lock while the
// loop's thread still runs, and libpulse then aborts now and then (failed
// assertions in its dispatcher, memory pool, queue or main loop, or a
// segmentation fault). This makes the process end at exit before those
// engines are destroyed, with the exit status it was given and stdio flushed.
//
// exit runs the handlers last registered first. The device lookup's engine
// is destroyed with the statics Qt Multimedia sets up when it is loaded, but
// the streams' engine is created, registering its destructor, only when the
// first stream starts. So this is called right after each use, and registers
// the handler on a use's first call only, once that use's engine exists.
// Handlers registered after it, such as the one that stops capture, still
// run first. Elsewhere (Qt's other audio back ends) it does nothing.
enum class TQtAudioUse { DeviceLookup, Capture, Playback };
void EndBeforeQtAudioTeardownAtExit(TQtAudioUse use);
