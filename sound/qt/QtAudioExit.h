#pragma once

// Qt 6.4's PulseAudio engine, a static object inside Qt Multimedia, hangs up
// on the sound server at exit without holding its loop's lock while the
// loop's thread still runs, and libpulse then aborts now and then (failed
// assertions in its dispatcher, memory pool, queue or main loop). Called
// once Qt's audio is in use, this makes the process end at exit before
// that engine is destroyed, with the exit status it was given and stdio
// flushed. Handlers registered later, such as the one that stops capture,
// still run first. Elsewhere (Qt's other audio back ends) it does nothing.
void EndBeforeQtAudioTeardownAtExit();
