// Makes the README's picture of the main window from the built program as
// a user sees it: a private X server, a private PulseAudio whose microphone
// hears a voice, a recording opened, a template taken with "Hit" while the
// voice sounds, then the window alone as a PNG.
//
//   main_window_picture OUTPUT.png
#include "app/tests/ProgramDriver.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int CalibrationMs = 2000;         // ms: the noise measurement after start-up
constexpr int HitAboveExit = 90;            // pixels from the centre of "Exit" to that of "Hit"
constexpr qint64 SilentSamples = 3 * 16000; // the first 3 s at the microphone's rate

constexpr QRgb Yellow = qRgb(255, 255, 0); // the live trace
constexpr int Rise = 40;                   // pixels above its base line when a syllable sounds
constexpr int LivelyTrace = 60;            // pixels of it that high

// Waits until the live trace rises well off its base line, at most 10 s.
bool WhileVoiceSounds(TDriver& driver)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QList<QPoint> trace = PixelsOf(driver.Screenshot(), Yellow, driver.MainGeometry());
        int base = 0;
        for (const QPoint& point : trace)
            base = std::max(base, point.y());
        if (std::count_if(trace.cbegin(), trace.cend(), [&](const QPoint& point) { return point.y() < base - Rise; })
            > LivelyTrace)
            return true;
        driver.Pause(100);
    }
    return false;
}

int fail(const QString& reason)
{
    std::fprintf(stderr, "main_window_picture: %s\n", qPrintable(reason));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 2)
        return fail(QStringLiteral("usage: main_window_picture OUTPUT.png"));
    QTemporaryDir files;
    const QString recording = files.filePath(QStringLiteral("vowel.wav"));
    if (!WriteMonoTone(recording, 3))
        return fail(QStringLiteral("cannot write the recording"));

    // Silence while the program measures the room's noise at start-up, then
    // the voice: a quiet room, as where one practises.
    const TSampleFunction voice = VoiceLike();
    const TSampleFunction microphone = [voice](qint64 index) {
        return index < SilentSamples ? qint16(0) : voice(index - SilentSamples);
    };
    TProgramSession session(QStringLiteral(VORLENA_PROGRAM), {.Microphone = microphone});
    if (!session.Start())
        return fail(session.ErrorString());
    TDriver& driver = session.Driver();
    driver.Pause(CalibrationMs);
    if (!driver.OpenWave(recording))
        return fail(QStringLiteral("the recording does not open"));
    const QPoint exit = driver.ExitButton();
    if (exit.isNull())
        return fail(QStringLiteral("the window's buttons are not found"));
    driver.XdoTool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    // "Hit" in the middle of a syllable, the picture in the middle of a
    // later one, at another pitch.
    if (!WhileVoiceSounds(driver))
        return fail(QStringLiteral("the live trace stays flat"));
    driver.Click(exit - QPoint(0, HitAboveExit));
    driver.XdoTool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
    driver.Pause(1000);
    if (!WhileVoiceSounds(driver))
        return fail(QStringLiteral("the live trace stays flat"));
    const QImage window = driver.Screenshot().copy(driver.MainGeometry());
    if (window.isNull() || !window.save(QString::fromLocal8Bit(argv[1])))
        return fail(QStringLiteral("cannot save %1").arg(QString::fromLocal8Bit(argv[1])));
    return 0;
}
