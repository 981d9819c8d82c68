/*
 * Drives TMediaPlayer on real files and checks its mode, position, length, error texts and the
 * file descriptors it holds. initTestCase writes the files once into a temporary folder, which the
 * tests share and reach through Path; each test makes players of its own. Playback tests wait for
 * a position to be reached and then check around it, so they take real time and need a running
 * event loop. Error texts are compared word for word and so follow the backend's wording, and
 * descriptors are counted through /proc.
 */
#include "base/Error.h"
#include "sound/MediaPlayer.h"
#include "testsupport/WavFixture.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Below half of both sample rates used here; at 8000 Hz one period is 8 samples.
constexpr int ToneHz = 1000;
constexpr int PlayTimeoutMs = 5000; // generous bound for files of at most 1 s

// Writes a canonical 16-bit mono WAV holding a tone of `samples` samples.
bool WriteWave(const QString& path, int samples, int rate)
{
    std::vector<int> tone(static_cast<std::size_t>(samples));
    // The length in time is samples / rate: 8000 samples last 500 ms at 16000 Hz and 1 s at 8000
    // Hz. The peak of 8000 fits well into 16 bits; at 8000 Hz, sample 2 is a quarter period in and
    // reaches it.
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = int(std::lround(8000 * std::sin(2 * std::numbers::pi * ToneHz * double(i) / rate)));
    return TWavFixture().rate(rate).data(Pcm16(tone)).WriteTo(path);
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as failure. For an empty array 0 bytes written equals size 0, so an
    // empty file is created and reported as success.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Bytes that no decoder recognises, the same on every run.
QByteArray Garbage(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& byte : bytes) {
        // A linear congruential generator that relies on quint32 wrapping modulo 2^32. The top
        // byte is taken because the low bits of such a generator repeat after short periods. The
        // first step gives 3554416254, whose top byte is 0xD3.
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    return bytes;
}

// The text of the TError that `operation` raises.
QString ErrorText(const std::function<void()>& operation)
{
    // Turns success and failure alike into a text, so that one QCOMPARE covers both and shows the
    // message on a mismatch. An exception of another type passes through.
    try {
        operation();
    } catch (const TError& error) {
        return error.Message();
    }
    return QStringLiteral("(no error)");
}

// How many descriptors of this process refer to the file.
int OpenDescriptors(const QString& path)
{
    // The links in /proc name the resolved path, so the file's own path is resolved as well, in
    // case the temporary folder is reached through a link. The file must exist, since
    // canonicalFilePath is empty otherwise.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QFileInfoList descriptors = QDir(QStringLiteral("/proc/self/fd"))
                                          .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& descriptor : descriptors)
        count += descriptor.symLinkTarget() == target ? 1 : 0;
    return count;
}

// The two dimensions of closedPlayerRefuses: what is tried, and how the player came to have no
// open file.
enum class TOperation { Play, Stop, Position, Length };
enum class TClosedBy { Nothing, Close, FailedOpen, FailedOpenOverOpenFile };

} // namespace

Q_DECLARE_METATYPE(TOperation)
Q_DECLARE_METATYPE(TClosedBy)

// The media player over the real Qt Multimedia backend, playing generated
// files in real time (silently when there is no sound server).
class MediaPlayerTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the other tests and skips them if a check here fails, so they can
    // rely on the files. "missing.wav" is deliberately not among them.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QVERIFY(WriteWave(Path("16000-1-16.wav"), 16000, 16000));
        QVERIFY(WriteWave(Path("16000-1-16-short.wav"), 8000, 16000));
        QVERIFY(WriteWave(Path("8000-1-16.wav"), 8000, 8000));
        // In the text of a URL the # would start a fragment and cut the name short, so this file
        // shows whether the path is converted properly.
        QVERIFY(WriteWave(Path("tone #1 zażółć.wav"), 8000, 16000));
        QVERIFY(WriteBytes(Path("garbage.wav"), Garbage(4096)));
        QVERIFY(WriteBytes(Path("text.wav"), QByteArray(4096, 'x')));
        QVERIFY(WriteBytes(Path("empty.wav"), QByteArray()));
        QVERIFY(QDir(FDir.path()).mkdir(QStringLiteral("folder.wav")));
        // Nobody opens this FIFO for writing, so a plain blocking open for reading would hang the
        // test.
        QCOMPARE(::mkfifo(QFile::encodeName(Path("fifo.wav")).constData(), 0600), 0);
    }

    // Without an open file the player refuses everything but Close and Mode,
    // however it came to be closed.
    void closedPlayerRefuses_data()
    {
        QTest::addColumn<TClosedBy>("closedBy");
        QTest::addColumn<TOperation>("operation");
        const QList<QPair<const char*, TClosedBy>> states = {
            {"new", TClosedBy::Nothing},
            {"closed", TClosedBy::Close},
            {"failed open", TClosedBy::FailedOpen},
            {"failed open over an open file", TClosedBy::FailedOpenOverOpenFile},
        };
        const QList<QPair<const char*, TOperation>> operations = {
            {"Play", TOperation::Play},
            {"Stop", TOperation::Stop},
            {"Position", TOperation::Position},
            {"Length", TOperation::Length},
        };
        // Four states times four operations make 16 rows, named like "closed: Stop".
        for (const auto& [stateName, closedBy] : states)
            for (const auto& [operationName, operation] : operations)
                QTest::addRow("%s: %s", stateName, operationName) << closedBy << operation;
    }
    void closedPlayerRefuses()
    {
        QFETCH(TClosedBy, closedBy);
        QFETCH(TOperation, operation);
        TMediaPlayer player;
        // For FailedOpenOverOpenFile both this block and the one with the garbage file run, in
        // this order, so the failing Open meets a player that holds a file. For Nothing neither
        // runs.
        if (closedBy == TClosedBy::Close || closedBy == TClosedBy::FailedOpenOverOpenFile) {
            player.SetFileName(Path("16000-1-16.wav"));
            player.Open();
        }
        if (closedBy == TClosedBy::Close)
            player.Close();
        if (closedBy == TClosedBy::FailedOpen || closedBy == TClosedBy::FailedOpenOverOpenFile) {
            player.SetFileName(Path("garbage.wav"));
            QVERIFY_THROWS_EXCEPTION(TError, player.Open());
        }

        QCOMPARE(player.Mode(), TMPModes::NotReady);
        // The results of Position and Length are dropped, as just the error matters; all four
        // operations must give the same text.
        QCOMPARE(ErrorText([&] {
                     switch (operation) {
                     case TOperation::Play:
                         player.Play();
                         break;
                     case TOperation::Stop:
                         player.Stop();
                         break;
                     case TOperation::Position:
                         player.Position();
                         break;
                     case TOperation::Length:
                         player.Length();
                         break;
                     }
                 }),
                 QStringLiteral("No MCI device open"));
        // Closing a closed player is allowed and changes nothing.
        QCOMPARE(ErrorText([&] { player.Close(); }), QStringLiteral("(no error)"));
        QCOMPARE(player.Mode(), TMPModes::NotReady);
    }

    // An opened file waits, stopped, at its start; lengths are in ms.
    void openStopsAtStart_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("fromItsFolder");
        QTest::addColumn<qint64>("length");
        QTest::newRow("16 kHz, 1 s") << Path("16000-1-16.wav") << false << qint64(1000);
        QTest::newRow("16 kHz, 0.5 s") << Path("16000-1-16-short.wav") << false << qint64(500);
        QTest::newRow("8 kHz, 1 s") << Path("8000-1-16.wav") << false << qint64(1000);
        QTest::newRow("space, hash, non-ASCII") << Path("tone #1 zażółć.wav") << false << qint64(500);
        // The relative name can be found just while the test's folder is the current one, hence
        // the flag.
        QTest::newRow("relative name") << QStringLiteral("16000-1-16.wav") << true << qint64(1000);
    }
    void openStopsAtStart()
    {
        QFETCH(QString, fileName);
        QFETCH(bool, fromItsFolder);
        QFETCH(qint64, length);
        const QString previousFolder = QDir::currentPath();
        if (fromItsFolder)
            QVERIFY(QDir::setCurrent(FDir.path()));
        TMediaPlayer player;
        player.SetFileName(fileName);
        // The error is kept as text rather than checked at once: the current folder belongs to the
        // whole process, and a failing check returns from the function before the folder could be
        // put back.
        const QString error = ErrorText([&] { player.Open(); });
        QVERIFY(QDir::setCurrent(previousFolder));

        QCOMPARE(error, QStringLiteral("(no error)"));
        // The name comes back as it was set; a relative one is not made absolute.
        QCOMPARE(player.FileName(), fileName);
        QCOMPARE(player.Mode(), TMPModes::Stopped);
        QCOMPARE(player.Position(), qint64(0));
        QCOMPARE(player.Length(), length);
    }

    // A file that cannot be played leaves the player closed with the
    // backend's first description of the failure (later ones say less),
    // and the next file opens as if nothing had happened.
    void openFailure_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("error");
        // These texts are the backend's own, so a backend that words them differently fails these
        // rows.
        QTest::newRow("missing") << Path("missing.wav") << "Resource not found.";
        QTest::newRow("garbage") << Path("garbage.wav") << "Could not determine type of stream.";
        QTest::newRow("text") << Path("text.wav") << "This appears to be a text file";
        QTest::newRow("empty") << Path("empty.wav") << "Stream contains no data.";
        QTest::newRow("directory") << Path("folder.wav")
                                   << QStringLiteral("\"%1\" is a directory.").arg(Path("folder.wav"));
        // The backend would wait for a writer without end.
        QTest::newRow("FIFO") << Path("fifo.wav") << "Unknown error code";
        // An empty name loads nothing and yields no message from the backend, so the general text
        // is expected.
        QTest::newRow("no name") << QString() << "Unknown error code";
    }
    void openFailure()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, error);
        TMediaPlayer player;
        // A first file is opened and played so that the failing Open has something to give up.
        player.SetFileName(Path("16000-1-16.wav"));
        player.Open();
        player.Play();

        player.SetFileName(fileName);
        QCOMPARE(ErrorText([&] { player.Open(); }), error);
        QCOMPARE(player.Mode(), TMPModes::NotReady);
        QCOMPARE(ErrorText([&] { player.Length(); }), QStringLiteral("No MCI device open"));
        // The file that was playing must be released too, even though the Open that replaced it
        // failed.
        QCOMPARE(OpenDescriptors(Path("16000-1-16.wav")), 0);

        // The same player object is used again, to show that the failure left nothing behind.
        player.SetFileName(Path("16000-1-16-short.wav"));
        player.Open();
        QCOMPARE(player.Mode(), TMPModes::Stopped);
        QCOMPARE(player.Length(), qint64(500));
    }

    // Play returns while the sound goes on; the position runs up to the
    // length, where the player stops by itself and stays open.
    void playRunsToTheEnd()
    {
        TMediaPlayer player;
        player.SetFileName(Path("16000-1-16-short.wav"));
        player.Open();
        player.Play();
        QCOMPARE(player.Mode(), TMPModes::Playing);
        QVERIFY(player.Position() < player.Length());

        // Polls every 10 ms until the player leaves Playing. The position may stay the same
        // between two looks but must not fall or pass the length. `advanced` records that a value
        // strictly between 0 and 500 was seen, so a jump from start to end does not pass.
        qint64 last = 0;
        bool advanced = false;
        while (player.Mode() == TMPModes::Playing) {
            const qint64 position = player.Position();
            QVERIFY2(position >= last, qPrintable(QStringLiteral("%1 after %2").arg(position).arg(last)));
            QVERIFY(position <= player.Length());
            advanced = advanced || (position > 0 && position < player.Length());
            last = position;
            // Runs the event loop while waiting, which lets the player handle its events.
            QTest::qWait(10);
        }
        QVERIFY(advanced);
        QCOMPARE(player.Mode(), TMPModes::Stopped);
        QCOMPARE(player.Position(), player.Length());

        // Stopping a file that has ended is no error and keeps it at its end.
        QCOMPARE(ErrorText([&] { player.Stop(); }), QStringLiteral("(no error)"));
        QCOMPARE(player.Mode(), TMPModes::Stopped);
        // A Stop that rewound the file would show 0 here.
        QCOMPARE(player.Position(), qint64(500));
        QCOMPARE(player.Length(), qint64(500));
    }

    // Stop halts where the sound is and keeps the file; Play goes on from there.
    void stopKeepsThePosition()
    {
        TMediaPlayer player;
        player.SetFileName(Path("16000-1-16.wav"));
        player.Open();
        player.Play();
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 200, PlayTimeoutMs);
        player.Stop();
        QCOMPARE(player.Mode(), TMPModes::Stopped);
        const qint64 stoppedAt = player.Position();
        // The lower bound shows that Stop did not rewind, the upper one that the sound was halted
        // before its end at 1000 ms.
        QVERIFY(stoppedAt >= 200 && stoppedAt < 1000);

        // Long enough to notice a sound that secretly goes on: from 200 ms it would have reached
        // about 500.
        QTest::qWait(300);
        QCOMPARE(player.Mode(), TMPModes::Stopped);
        QCOMPARE(player.Position(), stoppedAt);
        QCOMPARE(player.Length(), qint64(1000));

        player.Play();
        QCOMPARE(player.Mode(), TMPModes::Playing);
        // Checked at once, to catch a restart from 0; the next line then waits for real progress.
        QVERIFY(player.Position() >= stoppedAt);
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() > stoppedAt, PlayTimeoutMs);
    }

    // Opening the playing file again stops it and goes back to its start.
    void openWhilePlayingStartsOver()
    {
        TMediaPlayer player;
        player.SetFileName(Path("16000-1-16.wav"));
        player.Open();
        player.Play();
        // Playing up to 300 ms first makes a position left over from the old playback easy to tell
        // from a fresh start.
        QTRY_VERIFY_WITH_TIMEOUT(player.Position() >= 300, PlayTimeoutMs);

        player.Open();
        QCOMPARE(player.Mode(), TMPModes::Stopped);
        QCOMPARE(player.Position(), qint64(0));
        // If the earlier playback still ran, the position would have moved by the next check.
        QTest::qWait(200);
        QCOMPARE(player.Position(), qint64(0));
        // Two would mean that the earlier playback still holds the file.
        QCOMPARE(OpenDescriptors(Path("16000-1-16.wav")), 1);
        player.Play();
        QVERIFY(player.Position() < 300);
    }

    // A playing file is released by Close, by opening another file and by
    // destroying the player.
    void fileIsReleased_data()
    {
        QTest::addColumn<int>("how");
        // The numbers are the cases of the switch in fileIsReleased; destruction, 2, is its
        // default.
        QTest::newRow("Close") << 0;
        QTest::newRow("Open of another file") << 1;
        QTest::newRow("destruction") << 2;
    }
    void fileIsReleased()
    {
        QFETCH(int, how);
        const QString played = Path("16000-1-16.wav");
        auto player = std::make_unique<TMediaPlayer>();
        player->SetFileName(played);
        player->Open();
        player->Play();
        // Makes sure the file is really playing. The count of 1 after it proves that
        // OpenDescriptors can see the file, without which the final 0 would mean nothing.
        QTRY_VERIFY_WITH_TIMEOUT(player->Position() > 0, PlayTimeoutMs);
        QCOMPARE(OpenDescriptors(played), 1);

        switch (how) {
        case 0:
            player->Close();
            QCOMPARE(player->Mode(), TMPModes::NotReady);
            break;
        case 1:
            player->SetFileName(Path("8000-1-16.wav"));
            player->Open();
            QCOMPARE(player->Mode(), TMPModes::Stopped);
            QCOMPARE(OpenDescriptors(Path("8000-1-16.wav")), 1);
            break;
        default:
            player.reset();
            break;
        }
        // No event loop runs between the call and this check, so the file must be released by the
        // time the call returns.
        QCOMPARE(OpenDescriptors(played), 0);
    }

    // While Open waits, no timer of the program fires: no handler can run in
    // the middle of an open, as it could not while the open blocked.
    void openRunsNoTimers()
    {
        // The same condition under which OpenWaitFlags excludes timers from its wait.
        const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (dispatcher == nullptr || !dispatcher->inherits("QEventDispatcherGlib"))
            QSKIP("only a GLib event loop can hold timers back");
        int ticks = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        // At 1 ms, a load of some 20 ms would let many ticks through if timers ran, so a count of
        // 0 is telling.
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        // Shows that the timer works before its silence is tested.
        QTRY_VERIFY(ticks > 0);

        const QList<QPair<QString, QString>> opens = {
            {QStringLiteral("16000-1-16.wav"), QStringLiteral("(no error)")},
            {QStringLiteral("garbage.wav"), QStringLiteral("Could not determine type of stream.")},
        };
        for (const auto& [name, error] : opens) {
            TMediaPlayer player;
            player.SetFileName(Path(name));
            // Reset right before Open, with no event loop run in between, so the count covers the
            // open alone.
            ticks = 0;
            QCOMPARE(ErrorText([&] { player.Open(); }), error);
            QCOMPARE(ticks, 0);
            // The ticks come back afterwards: Open held the timer up and did not stop it.
            QTRY_VERIFY(ticks > 0);
        }
    }

private:
    QString Path(const QString& name) const { return FDir.filePath(name); }

    // A member, so the folder outlasts the single tests; it is deleted with its files when the
    // test object goes.
    QTemporaryDir FDir;
};

// Creates the application object that the event loops and timers of these tests need.
QTEST_MAIN(MediaPlayerTest)
#include "tst_mediaplayer.moc"
