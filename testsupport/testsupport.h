#pragma once

// Support for the real-path tests, which start real processes: a private
// sound server (TestPulseAudio, TestPipeWire, TestNoSoundServer), each on a
// session bus of its own (TestSessionBus), fed by TestPipeWriter, a
// private X server (TestXvfb) with a window manager (TestWindowManager), a
// Wayland compositor (TestWeston), and the helpers to make a child's
// environment and to stop a child by its PID (TestProcess.h). Each helper
// starts and stops only its own processes, by PID.
//
// Typical use, the program under test as a child process:
//     TestXvfb x;            QVERIFY2(x.Start(), qPrintable(x.ErrorString()));
//     TestPulseAudio audio;  QVERIFY2(audio.Start(), qPrintable(audio.ErrorString()));
//     QProcessEnvironment environment = MakeEnvironment();
//     x.AddTo(environment);
//     audio.AddTo(environment);
//     QProcess program;
//     program.setProcessEnvironment(environment);
//     program.start(path, {});
//     QVERIFY(audio.WaitForRecordingStreams(1, 5000));   // it records now
//     TestPipeWriter microphone(audio.FifoPath(), TestPipeWriter::Sine(1000, 10000));
//     QVERIFY(microphone.Start());
//     ...  x.Screenshot("shot.png") ...
//     QVERIFY(StopProcess(program));                      // SIGTERM by PID

#include "testsupport/TestPipeWire.h"
#include "testsupport/TestPipeWriter.h"
#include "testsupport/TestProcess.h"
#include "testsupport/TestProcessUsage.h"
#include "testsupport/TestPulseAudio.h"
#include "testsupport/TestScreenshotFolder.h"
#include "testsupport/TestSessionBus.h"
#include "testsupport/TestSoundServer.h"
#include "testsupport/TestWeston.h"
#include "testsupport/TestWindowManager.h"
#include "testsupport/TestXvfb.h"
