// The built program ended while it records, each way a desktop ends it:
// "Exit", after which the message loop ends and main returns, and its X
// server killed, on which Qt calls exit(1) from inside the loop. Several
// times in a row, since what goes wrong here goes wrong by chance: a sound
// thread or one of Qt's audio engines torn down while it still dispatches
// (which aborted the Qt Multimedia fallback in a few exits of a hundred).
#include "app/tests/ProgramDriver.h"

#include <QtTest>

#include <csignal>

namespace {

const QString Program = QStringLiteral(VORLENA_PROGRAM);
constexpr int Cycles = 5;            // per row
constexpr int RecordingMs = 500;     // ms the program records before it is ended
constexpr int ExitTimeoutMs = 30000; // ms: a sanitizer build checks for leaks on the way out

enum TEnding { ExitButton, DisplayGone };

} // namespace

Q_DECLARE_METATYPE(TestSoundServer::Kind)

class TestProgramExit : public QObject
{
    Q_OBJECT

private slots:
    void endsCleanlyWhileRecording_data();
    void endsCleanlyWhileRecording();
};

void TestProgramExit::endsCleanlyWhileRecording_data()
{
    QTest::addColumn<TestSoundServer::Kind>("kind");
    QTest::addColumn<int>("ending");
    for (const TestSoundServer::Kind kind : {TestSoundServer::Kind::PulseAudio, TestSoundServer::Kind::PipeWire}) {
        QTest::addRow("%s: Exit", TestSoundServer::Name(kind)) << kind << int(ExitButton);
        QTest::addRow("%s: display gone", TestSoundServer::Name(kind)) << kind << int(DisplayGone);
    }
}

void TestProgramExit::endsCleanlyWhileRecording()
{
    QFETCH(TestSoundServer::Kind, kind);
    QFETCH(int, ending);
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        TProgramSession session(Program, {.Microphone = TestPipeWriter::Sine(1000, 10000), .Server = kind});
        QVERIFY2(session.Start(), qPrintable(session.ErrorString()));
        session.Driver().Pause(RecordingMs);
        if (ending == ExitButton) {
            session.VerifyEndsOnExit(ExitTimeoutMs);
            QVERIFY2(!QTest::currentTestFailed(), qPrintable(QStringLiteral("cycle %1").arg(cycle)));
            continue;
        }
        QVERIFY(session.X().Stop(SIGKILL));
        TProgram& program = session.Program();
        QVERIFY2(program.WaitForFinished(ExitTimeoutMs), "the program did not end without its display");
        const QString ended = QStringLiteral("cycle %1: %2, code %3; stderr: %4")
                                  .arg(cycle)
                                  .arg(program.Process().exitStatus() == QProcess::NormalExit ? "exit" : "crash")
                                  .arg(program.Process().exitCode())
                                  .arg(QString::fromLocal8Bit(program.ErrorOutput()));
        QVERIFY2(program.Process().exitStatus() == QProcess::NormalExit && program.Process().exitCode() == 1,
                 qPrintable(ended));
    }
}

QTEST_MAIN(TestProgramExit)
#include "tst_program_exit.moc"
