#pragma once

#include "DamageCounter.h"
#include "testsupport/testsupport.h"

#include <QProcess>
#include <QString>

#include <chrono>

// What every case of measure_program shares: the sound it plays and the
// start of the program in a window of its own.
namespace ProgramRun {

constexpr int CalibrationSeconds = 3; // the program's noise measurement and start-up, with margin
constexpr std::chrono::milliseconds WindowTimeout(10000);
constexpr double ToneFrequency = 1000; // Hz
constexpr double ToneAmplitude = 10000;
constexpr double SampleRate = 16000; // samples per second
constexpr double TwoPi = 6.283185307179586;

// Starts the program in `environment` and waits until `frames` watches
// its window on `x`; false, said on standard error, when it shows none.
bool StartShown(QProcess& program, const QString& programPath, const QProcessEnvironment& environment,
                const TestXvfb& x, DamageCounter& frames);

} // namespace ProgramRun
