/*
 * Runs the wave loader against small files built in memory and checks both what a load changes and
 * what it leaves alone. Each test builds a Fixture, which loads a known four-sample wave and moves
 * the window, then writes its own file into the same temporary folder and loads or counts it.
 * Table rows pair the raw bytes of a file with a TExpected, whose defaults mostly describe the
 * previous wave, so a row names only the differences. Errors arrive as TError and are compared by
 * message, and message boxes are collected through a sink. Descriptor counts taken before and
 * after show that the file is closed on success and on failure alike.
 */
#include "WaveGraph/WaveGraph.h"
#include "testsupport/WavFixture.h"

#include "base/Error.h"
#include "desktop/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The wave every test loads first, so that the rows can tell which fields a
// load changed and which it left alone.
const std::vector<int> PrevSamples{7, -7, 9, 11};
constexpr std::int32_t PrevCount = 4;
// 1000 / 8000 = 0.125 is exact in binary, as is 1000 / 16000 = 0.0625.
constexpr double PrevTimeStep = 0.125; // ms, 8000 samples per second

// What a load leaves behind; unset parts keep the previous wave's values.
struct TExpected
{
    // Compared only when Error is empty, so a row that expects an error can leave it at true.
    bool Result = true;
    QString Error;        // empty: the load succeeds
    bool Refused = false; // the mono-only box is shown
    std::int32_t SampleCount = PrevCount;
    // Zero is not the previous wave's range, which is -32767 to 32767. A load that gets past the
    // header resets the range to 0 and sets it again only when samples are delivered, so rows that
    // stop in between expect 0 here.
    std::int32_t MinY = 0;
    std::int32_t MaxY = 0;
    double TimeStep = PrevTimeStep;
    std::vector<int> Samples = PrevSamples;

    // The setters return the object itself, so a row can chain them; when one is called twice, the
    // later call wins.
    TExpected& refused()
    {
        Result = false;
        Refused = true;
        return *this;
    }
    TExpected& error(const QString& text)
    {
        Error = text;
        return *this;
    }
    TExpected& count(std::int32_t n)
    {
        SampleCount = n;
        return *this;
    }
    TExpected& range(std::int32_t low, std::int32_t high)
    {
        MinY = low;
        MaxY = high;
        return *this;
    }
    TExpected& timeStep(double ms)
    {
        TimeStep = ms;
        return *this;
    }
    TExpected& samples(std::vector<int> values)
    {
        Samples = std::move(values);
        return *this;
    }
};

// Only the difference between two calls means anything, as the test process holds descriptors of
// its own. QDir::System adds the entries that do not lead to regular files, such as pipes and
// devices.
int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

std::vector<int> toInts(const std::vector<std::int32_t>& samples)
{
    return {samples.begin(), samples.end()};
}

// A long wave whose values cross many read blocks; every value differs
// from its neighbours so that a lost or repeated block shows.
std::vector<int> longWave16(int count)
{
    // The values start at -32768, -24849 and so on, and wrap at i = 9, where 71271 % 65536 - 32768
    // = -27033. The product is formed in int, so count must stay below about 271000.
    std::vector<int> v(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
        v[std::size_t(i)] = (i * 7919) % 65536 - 32768;
    return v;
}

std::vector<int> longBytes8(int count)
{
    // The steps of 31 wrap within a byte: i = 8 gives 248 and i = 9 gives 279 - 256 = 23.
    std::vector<int> v(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
        v[std::size_t(i)] = (i * 31) % 256;
    return v;
}

// Maps stored 8-bit values to loaded ones: 0 becomes -127, 127 becomes 0 and 255 becomes 128, one
// above the MaxY of 127. The vector is taken by value, so the caller's bytes stay as they are.
std::vector<int> minus127(std::vector<int> bytes)
{
    for (int& b : bytes)
        b -= 127;
    return bytes;
}

// A view with the previous wave loaded and its window moved away from the
// construction values; records message boxes instead of showing them.
struct Fixture
{
    QTemporaryDir dir;
    TWaveGraph view;
    QStringList boxes;

    Fixture()
    {
        // The sink holds a pointer to this fixture, so it must be removed before the fixture goes
        // away. Each box becomes one string, "text|caption|icon", which lets a single comparison
        // check all three.
        SetMessageBoxSink([this](const QString& text, const QString& caption, TMessageIcon icon) {
            boxes << QStringLiteral("%1|%2|%3").arg(text, caption).arg(icon == TMessageIcon::Error ? "error" : "stop");
        });
        const QString path = file(QStringLiteral("previous.wav"));
        TWavFixture().rate(8000).data(Pcm16(PrevSamples)).WriteTo(path);
        view.LoadFromFile(path);
        // Zoom has to come first: with 4 samples and a window of 256 it pulls FirstSample back to
        // 4 - 256 = -252. SetPrzesuniecie then sets it to 0.75 * 4 = 3; in the other order the
        // -252 would remain.
        view.SetZoom(2);
        view.SetPrzesuniecie(0.75);
    }
    // The body runs before the members are destroyed, so the sink is gone before boxes is.
    ~Fixture() { SetMessageBoxSink({}); }

    QString file(const QString& name) const { return dir.filePath(name); }

    // The window is never moved by loading.
    void verifyWindowUnchanged() const
    {
        // A zoom of 2 halves the 512 samples shown at construction to 256. FirstSample stays 3
        // even when the new wave has a different length, so it is not worked out again from the
        // offset.
        QCOMPARE(view.Zoom(), 2.0);
        QCOMPARE(view.VisibleCount, 256);
        QCOMPARE(view.Przesuniecie(), 0.75);
        QCOMPARE(view.FirstSample, 3);
    }
};

} // namespace

// QtTest stores table cells as QVariant, which needs the type declared, and the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(TExpected)

class WaveReaderTest : public QObject
{
    Q_OBJECT
private slots:
    void load_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<TExpected>("expected");

        using W = TWavFixture;
        using E = TExpected;
        const std::vector<int> values{0, 1, -1, 32767, -32768, 1234};
        // The auto return type drops the reference that the setters return, so the temporary
        // TExpected is copied out before it dies.
        const auto loaded16 = [](std::vector<int> samples) {
            // The size is read before the vector is moved from in the return statement.
            const auto n = std::int32_t(samples.size());
            return E().count(n).range(-32767, 32767).timeStep(0.0625).samples(std::move(samples));
        };
        const auto loaded8 = [](std::vector<int> samples) {
            const auto n = std::int32_t(samples.size());
            return E().count(n).range(-127, 127).timeStep(0.0625).samples(std::move(samples));
        };

        QTest::newRow("16000-1-16") << W().data(Pcm16(values)).Bytes() << loaded16(values);
        // loaded8 sets the step for 16000 samples per second; the timeStep call after it replaces
        // that with the one for 8000.
        QTest::newRow("8000-1-8 byte minus 127") << W().rate(8000).bits(8).data(Pcm8({0, 127, 128, 255})).Bytes()
                                                 << loaded8({-127, 0, 1, 128}).timeStep(0.125);
        QTest::newRow("16000-1-16 across read blocks")
            << W().data(Pcm16(longWave16(100003))).Bytes() << loaded16(longWave16(100003));
        QTest::newRow("16000-1-8 across read blocks")
            << W().bits(8).data(Pcm8(longBytes8(200001))).Bytes() << loaded8(minus127(longBytes8(200001)));

        // The count comes from the RIFF size alone; an odd last byte is left.
        for (int riff : {35, 36, 37})
            QTest::addRow("16 bits riff %d", riff) << W().riffSize(riff).Bytes() << loaded16({});
        // The count is (riff size - 36) / bytes per sample, cut towards zero: (39 - 36) / 2 = 1,
        // so the 6 is not read.
        QTest::newRow("16 bits riff 39, odd byte left")
            << W().data(Pcm16({-5, 6})).riffSize(39).Bytes() << loaded16({-5});
        QTest::newRow("8 bits riff 36") << W().bits(8).data(Pcm8({1, 2})).riffSize(36).Bytes() << loaded8({});

        // Everything from offset 44 to the end of the RIFF chunk is data.
        QTest::newRow("chunk after the data")
            << W().data(Pcm16({1, -2})).trailer(QByteArray("LIST\x04\0\0\0abcd", 12)).Bytes()
            << loaded16({1, -2, 0x494C, 0x5453, 4, 0, 0x6261, 0x6463});
        // The two extra format bytes move the samples to offset 46, but reading still starts at
        // 44. The RIFF size grows by the same two bytes, giving (42 - 36) / 2 = 3 samples, the
        // first of them 0.
        QTest::newRow("format chunk of 18 bytes") // the upper half of the data chunk's size comes first
            << W().data(Pcm16({100, -100})).formatExtra(2).Bytes() << loaded16({0, 100, -100});

        // Loaded without samples: result true, nothing read, no message.
        for (int bits : {24, 32})
            QTest::addRow("16000-1-%d", bits)
                << W().bits(std::uint16_t(bits)).data(QByteArray(12, '\x55')).Bytes() << E().count(1).timeStep(0.0625);
        // The count and time step are already set when the file is refused. The count is 1,
        // whatever the amount of data, for formats whose samples are not read.
        QTest::newRow("22050-2-16 refused") << W().channels(2).rate(22050).data(Pcm16({1, 2, 3, 4})).Bytes()
                                            << E().refused().count(1).timeStep(1000.0 / 22050);
        // Every header field is made of the byte 0x78, so the sample rate reads as 0x78787878 and
        // the channel count is not 1.
        QTest::newRow("not a wave file") << QByteArray(64, 'x') << E().refused().count(1).timeStep(1000.0 / 0x78787878);

        // Failures: the load ends where the error happens.
        QTest::newRow("20-byte file") << W().Bytes().left(20)
                                      << E().error("Read beyond end of file").range(-32767, 32767);
        // The division ends the load before the count and time step are stored, so both keep their
        // previous values, while the range is already 0.
        QTest::newRow("zero sample rate")
            << W().rate(0).data(Pcm16({1})).Bytes() << E().error("Floating point division by zero");
        // (34 - 36) / 2 = -1, whereas a RIFF size of 35 is cut to 0 and loads as an empty wave.
        QTest::newRow("16 bits riff 34, count -1")
            << W().riffSize(34).Bytes() << E().error("Range check error").count(-1).timeStep(0.0625);
        // With one byte per sample nothing is cut off, so 35 already gives -1.
        QTest::newRow("8 bits riff 35, count -1")
            << W().bits(8).riffSize(35).Bytes() << E().error("Range check error").count(-1).timeStep(0.0625);
        // Subtracting 36 goes below the 32-bit range; the expected count is the lowest value, not
        // one wrapped round to a positive number.
        QTest::newRow("8 bits negative riff size")
            << W().bits(8).riffSize(std::numeric_limits<std::int32_t>::min()).Bytes()
            << E().error("Range check error").count(std::numeric_limits<std::int32_t>::min()).timeStep(0.0625);
        // The RIFF size claims 8 / 2 = 4 samples and the file holds 3. The previous samples are
        // expected to stay, so the length is checked before any are replaced.
        QTest::newRow("riff size one sample beyond the file")
            << W().data(Pcm16({1, 2, 3})).riffSize(36 + 8).Bytes()
            << E().error("Read beyond end of file").count(4).timeStep(0.0625);
        // (2147483647 - 36) / 2 is cut to 1073741805. The capacity check in load() makes sure that
        // no storage is set aside for such a claim.
        QTest::newRow("100-byte file claiming 2 GB")
            << W().data(QByteArray(56, '\1')).riffSize(std::numeric_limits<std::int32_t>::max()).Bytes()
            << E().error("Read beyond end of file").count(1073741805).timeStep(0.0625);
    }

    void load()
    {
        QFETCH(QByteArray, file);
        QFETCH(TExpected, expected);
        Fixture f;
        const std::size_t capacityBefore = f.view.Samples.capacity();
        const QString path = f.file(QStringLiteral("test.wav"));
        QVERIFY(TWavFixture::WriteFile(path, file));
        // Taken after the test file has been written, so that only the load itself can change the
        // number.
        const int descriptors = openDescriptors();

        // Starts as the opposite of the expected result, so an exception with an empty message
        // cannot pass for a successful load.
        bool result = !expected.Result;
        QString error;
        try {
            result = f.view.LoadFromFile(path);
        } catch (const TError& e) {
            error = e.Message();
        }

        QCOMPARE(error, expected.Error);
        if (error.isEmpty())
            QCOMPARE(result, expected.Result);
        QCOMPARE(openDescriptors(), descriptors);
        const QStringList box{QStringLiteral("Program odczytuje tylko pliki MONO.|Error|error")};
        QCOMPARE(f.boxes, expected.Refused ? box : QStringList());
        QCOMPARE(f.view.SampleCount, expected.SampleCount);
        QCOMPARE(f.view.MinY, expected.MinY);
        QCOMPARE(f.view.MaxY, expected.MaxY);
        QCOMPARE(f.view.TimeStep, expected.TimeStep);
        QCOMPARE(toInts(f.view.Samples), expected.Samples);
        // Equal samples mark the rows in which the load must not touch the storage; an unchanged
        // capacity shows that it was not grown first and then given up.
        if (expected.Samples == PrevSamples)
            QCOMPARE(f.view.Samples.capacity(), capacityBefore); // nothing was allocated
        // The header is kept byte for byte even when the file is refused or the load fails later.
        // A file shorter than the header is compared only over the bytes it has.
        const int headerBytes = int(std::min<qsizetype>(file.size(), TRiffHeader::Size));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.view.RiffHeader.Bytes.data()), headerBytes),
                 file.left(headerBytes));
        f.verifyWindowUnchanged();
    }

    void shortHeaderKeepsTheRestOfThePreviousHeader()
    {
        Fixture f;
        const QByteArray previous(reinterpret_cast<const char*>(f.view.RiffHeader.Bytes.data()), TRiffHeader::Size);
        const QByteArray shortFile(20, '\x33');
        const QString path = f.file(QStringLiteral("short.wav"));
        QVERIFY(TWavFixture::WriteFile(path, shortFile));
        QVERIFY_THROWS_EXCEPTION(TError, f.view.LoadFromFile(path));
        const QByteArray now(reinterpret_cast<const char*>(f.view.RiffHeader.Bytes.data()), TRiffHeader::Size);
        // The header is read straight into the view, so the first 20 bytes are new and the rest
        // still belong to the previous wave.
        QCOMPARE(now, shortFile + previous.mid(20));
    }

    void unreadableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << "missing.wav"
                                 << "File not found";
        QTest::newRow("missing folder") << "nowhere/missing.wav"
                                        << "File not found";
        // The name resolves to the fixture's temporary folder itself.
        QTest::newRow("directory") << "."
                                   << "File access denied";
        QTest::newRow("character device") << "device.wav"
                                          << "File access denied";
        // A plain blocking open for reading would wait here until a writer appears, so this row
        // also shows that the load does not hang.
        QTest::newRow("named pipe without a writer") << "pipe.wav"
                                                     << "File access denied";
        if (::geteuid() != 0) // root reads every file, so no access can be denied
            QTest::newRow("no access") << "locked.wav"
                                       << "File access denied";
    }
    void unreadableFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        Fixture f;
        const QString locked = f.file(QStringLiteral("locked.wav"));
        QVERIFY(TWavFixture().WriteTo(locked));
        // An empty permission set is mode 0. The folder can still be cleaned up, since deleting a
        // file depends on the folder's permissions.
        QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
        QCOMPARE(::mkfifo(QFile::encodeName(f.file(QStringLiteral("pipe.wav"))).constData(), 0600), 0);
        // The first argument is the target and the second the link, so device.wav leads to
        // /dev/zero.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), f.file(QStringLiteral("device.wav"))));
        const TRiffHeader header = f.view.RiffHeader;
        const int descriptors = openDescriptors();

        // Loading and counting must raise the same error. The state is checked after both passes,
        // so neither of them may have changed it.
        for (int pass = 0; pass < 2; ++pass) {
            QString raised;
            try {
                if (pass == 0)
                    f.view.LoadFromFile(f.file(name));
                else
                    f.view.CountSamples(f.file(name));
            } catch (const TError& e) {
                raised = e.Message();
            }
            QCOMPARE(raised, error);
        }
        QCOMPARE(openDescriptors(), descriptors);
        QVERIFY(f.view.RiffHeader.Bytes == header.Bytes);
        QCOMPARE(f.view.SampleCount, PrevCount);
        // Still the previous range, not 0: a file that cannot be opened fails before the load
        // resets anything.
        QCOMPARE(f.view.MaxY, 32767);
        QCOMPARE(f.view.TimeStep, PrevTimeStep);
        QCOMPARE(toInts(f.view.Samples), PrevSamples);
        f.verifyWindowUnchanged();
    }

    // CountSamples reads the header only: it sets TimeStep, also for files
    // that yield no samples, and nothing else.
    void countSamples_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("timeStep");
        QTest::addColumn<QString>("error");
        using W = TWavFixture;
        QTest::newRow("16000-1-16") << W().data(Pcm16({1, 2, 3})).Bytes() << 3 << 0.0625 << "";
        QTest::newRow("11025-1-8") << W().rate(11025).bits(8).data(Pcm8({1, 2, 3, 4, 5})).Bytes() << 5 << 1000.0 / 11025
                                   << "";
        QTest::newRow("22050-2-16") << W().channels(2).rate(22050).Bytes() << 1 << 1000.0 / 22050 << "";
        QTest::newRow("16000-1-24") << W().bits(24).Bytes() << 1 << 0.0625 << "";
        // (1000036 - 36) / 2 = 500000. The claim is not compared with the file's length, unlike in
        // a load.
        QTest::newRow("claim beyond the file") << W().riffSize(1000036).Bytes() << 500000 << 0.0625 << "";
        // A count of 0 in the error rows is the starting value of result, which stays when the
        // call throws.
        QTest::newRow("zero rate") << W().rate(0).Bytes() << 0 << PrevTimeStep << "Floating point division by zero";
        QTest::newRow("20 bytes") << QByteArray(20, '\0') << 0 << PrevTimeStep << "Read beyond end of file";
    }
    void countSamples()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, count);
        QFETCH(double, timeStep);
        QFETCH(QString, error);
        Fixture f;
        const QString path = f.file(QStringLiteral("count.wav"));
        QVERIFY(TWavFixture::WriteFile(path, file));
        const int descriptors = openDescriptors();

        QString raised;
        int result = 0;
        try {
            result = f.view.CountSamples(path);
        } catch (const TError& e) {
            raised = e.Message();
        }
        QCOMPARE(raised, error);
        QCOMPARE(result, count);
        QCOMPARE(f.view.TimeStep, timeStep);
        QCOMPARE(openDescriptors(), descriptors);
        // Holds for the stereo row too: counting neither refuses a file nor shows the box.
        QVERIFY(f.boxes.isEmpty());
        QCOMPARE(f.view.SampleCount, PrevCount);
        QCOMPARE(f.view.MinY, -32767);
        QCOMPARE(f.view.MaxY, 32767);
        QCOMPARE(toInts(f.view.Samples), PrevSamples);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for its
// meta-object code to be compiled.
QTEST_MAIN(WaveReaderTest)
#include "tst_wavereader.moc"
