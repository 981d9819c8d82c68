// The built program in long use: a live voice-like input all the time, and
// every command over and over (files good and bad, playback, the chart's
// range, the template, the noise level, resizing, the About window) until
// the time is up. It must never die, never show a box that was not asked
// for, end with code 0, hold its memory steady and, in a sanitizer build,
// report no error and no leak of its own.
//
// VORLENA_SOAK_SECONDS sets the duration (default 180 s).
#include "app/tests/ProgramDriver.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

const QString Program = QStringLiteral(VORLENA_PROGRAM);
const QString LeakSuppressions = QStringLiteral(VORLENA_LSAN_SUPPRESSIONS);
constexpr int DefaultSeconds = 180;
constexpr int BaselineSeconds = 60;    // s: memory is compared with the figure at this point
constexpr double AllowedGrowth = 0.10; // of the baseline
constexpr int CalibrationMs = 2000;    // ms: the noise measurement after start-up, with margin
constexpr int PlayingMs = 1500;        // ms of playback before "Stop"
constexpr int ExitTimeoutMs = 60000;   // ms: a sanitizer build checks for leaks on the way out

int SoakSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VORLENA_SOAK_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : DefaultSeconds;
}

// The program and this test come from the same build tree, so this tells
// whether the program runs under AddressSanitizer.
#ifdef __SANITIZE_ADDRESS__
constexpr bool UnderAddressSanitizer = true;
#else
constexpr bool UnderAddressSanitizer = false;
#endif

// Sanitizer settings for the program; a build without sanitizers ignores
// them. The quarantine of freed memory is kept small (16 MB, not 256).
void AddSanitizerOptions(QProcessEnvironment& environment)
{
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       QStringLiteral("detect_leaks=1:quarantine_size_mb=16:print_summary=1"));
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       QStringLiteral("suppressions=%1:print_suppressions=1").arg(LeakSuppressions));
    environment.insert(QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("print_stacktrace=1"));
}

} // namespace

class TestProgramSoak : public QObject
{
    Q_OBJECT

private slots:
    void everyCommandOverAndOverKeepsItAliveAndSteady();
};

void TestProgramSoak::everyCommandOverAndOverKeepsItAliveAndSteady()
{
    const int seconds = SoakSeconds();
    const int baselineMs = 1000 * std::min(BaselineSeconds, seconds / 3);

    QTemporaryDir files;
    const QString good = files.filePath(QStringLiteral("16000-1-16.wav"));
    const QString stereo = files.filePath(QStringLiteral("16000-2-16.wav"));
    const QString truncated = files.filePath(QStringLiteral("truncated.wav"));
    QVERIFY(WriteMonoTone(good, 3));
    QVERIFY(WriteStereoTone(stereo, 1));
    QVERIFY(WriteTruncatedWave(truncated));

    // The screen has room for the widest window at (100, 100).
    TProgramSession session(Program,
                            {.Screen = QSize(1280, 1024),
                             .Microphone = VoiceLike(),
                             .AddToEnvironment = AddSanitizerOptions});
    QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
    QElapsedTimer clock;
    clock.start();
    TProgram& program = session.Program();
    TDriver& driver = session.Driver();
    driver.Pause(CalibrationMs);
    const QRect designed = driver.MainGeometry();
    QVERIFY(!designed.isEmpty());
    const qint64 rssStart = program.ResidentKiB();

    // Sizes within the window's limits: 552 .. 992 wide, from the designed
    // height (the least) up to 85 pixels more.
    const QList<QSize> sizes{{600, designed.height() + 40},
                             {992, designed.height() + 85},
                             {552, designed.height()},
                             {900, designed.height() + 60},
                             designed.size()};
    int nextSize = 0;

    const auto clickAboveExit = [&](int pixels) {
        const QPoint exit = driver.ExitButton();
        QVERIFY2(!exit.isNull(), "no Exit button on the screen");
        QVERIFY(driver.Click(exit - QPoint(0, pixels)));
    };
    const auto noBox = [&](const char* after) {
        QString shown;
        QVERIFY2(driver.SettlesWithoutBox(&shown),
                 qPrintable(QStringLiteral("after %1: %2").arg(QLatin1String(after), shown)));
    };
    const QList<std::pair<const char*, std::function<void()>>> steps{
        {"opening a mono file",
         [&] {
             QVERIFY(driver.OpenWave(good));
             noBox("opening a mono file");
             const QImage shot = driver.Screenshot();
             QVERIFY2(WaveRows(shot, driver.MainGeometry()) > 20, "the opened wave is not drawn");
         }},
        {"Play, then Stop",
         [&] {
             clickAboveExit(60);
             driver.Pause(PlayingMs);
             noBox("Play");
             clickAboveExit(30);
             noBox("Stop");
         }},
        {"8000 Hz",
         [&] {
             // The last item of the Sound menu: from its first item, Up wraps to it.
             QVERIFY(driver.MenuCommand(QStringLiteral("alt+s"), QStringLiteral("Up Return")));
             noBox("8000 Hz");
         }},
        {"Hit and F5",
         [&] {
             clickAboveExit(90);
             QVERIFY(driver.FocusMainWindow());
             QVERIFY(driver.Key(QStringLiteral("F5")));
             driver.Pause(CalibrationMs);
             noBox("Hit and F5");
         }},
        {"opening a stereo file",
         [&] {
             QVERIFY(driver.OpenWave(stereo));
             QString shown;
             QVERIFY2(driver.AnswerBox(QStringLiteral("^Error\\b"), &shown), qPrintable(shown));
         }},
        {"opening a truncated file",
         [&] {
             QVERIFY(driver.OpenWave(truncated));
             QString shown;
             QVERIFY2(driver.AnswerBox(QStringLiteral("^Vorlena$"), &shown), qPrintable(shown));
         }},
        {"resizing",
         [&] {
             const QSize size = sizes[nextSize++ % sizes.size()];
             QVERIFY(driver.XdoTool({QStringLiteral("windowsize"), driver.MainWindowId(), QString::number(size.width()),
                                     QString::number(size.height())}));
             QTRY_COMPARE_WITH_TIMEOUT(driver.MainGeometry().size(), size, 5000);
             noBox("resizing");
         }},
        {"the About window",
         [&] {
             QVERIFY(driver.MenuCommand(QStringLiteral("alt+h"), QStringLiteral("Return")));
             QVERIFY(driver.WaitForWindow(QStringLiteral("^About Vorlena$"), 10000));
             QVERIFY(driver.Key(QStringLiteral("Escape")));
             QVERIFY(driver.WaitUntilOnlyMainWindow(10000));
         }},
    };

    qint64 rssBaseline = -1;
    int rounds = 0;
    while (clock.elapsed() < 1000LL * seconds) {
        for (const auto& [name, step] : steps) {
            step();
            if (QTest::currentTestFailed())
                qWarning("failed at round %d, step \"%s\"", rounds + 1, name);
            QVERIFY2(program.IsRunning(), name);
            QVERIFY(!QTest::currentTestFailed());
            if (rssBaseline < 0 && clock.elapsed() >= baselineMs)
                rssBaseline = program.ResidentKiB();
        }
        ++rounds;
    }
    if (rssBaseline < 0)
        rssBaseline = program.ResidentKiB();
    const qint64 rssEnd = program.ResidentKiB();
    const double cpu = program.CpuSeconds();
    const double elapsed = clock.elapsed() / 1000.0;
    qInfo("soak: %.1f s, %d rounds of %lld steps; RSS start %lld KiB, after %d s %lld KiB, end %lld KiB; "
          "CPU %.2f s (user + system)",
          elapsed, rounds, static_cast<long long>(steps.size()), static_cast<long long>(rssStart), baselineMs / 1000,
          static_cast<long long>(rssBaseline), static_cast<long long>(rssEnd), cpu);

    session.VerifyEndsOnExit(ExitTimeoutMs);
    session.Microphone().Stop();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(rssStart > 0 && rssBaseline > 0 && rssEnd > 0);
    // Under AddressSanitizer resident memory says little about the program:
    // the quarantine holds freed blocks back, freed memory is reused only
    // within its size class, and shadow memory grows with every new address
    // range. It grew by 15 % there over three minutes where the plain build
    // grew by 3 %; the leak check above stands in for this one.
    if (UnderAddressSanitizer)
        return;
    QVERIFY2(double(rssEnd) <= double(rssBaseline) * (1 + AllowedGrowth),
             qPrintable(QStringLiteral("resident memory grew from %1 KiB to %2 KiB").arg(rssBaseline).arg(rssEnd)));
}

QTEST_MAIN(TestProgramSoak)
#include "tst_program_soak.moc"
