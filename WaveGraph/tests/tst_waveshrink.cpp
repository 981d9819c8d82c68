// A wave file that shrinks while it is being read: another program cuts it
// short after the reader has opened it and checked its length. The load
// ends with "Read beyond end of file", keeps the samples it did read, and
// closes the file.
//
// The cut is made at an exact point of the reading: this executable defines
// read() itself, which takes the place of the C library's for the shared
// libraries too, so the reader's reads through Qt come here first and then
// go on to the C library's read().
#include "WaveGraph/WaveGraph.h"
#include "testsupport/WavFixture.h"

#include "base/Error.h"
#include "desktop/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The pending cut: when a read of the file at ShrinkPath starts at or
// beyond ShrinkAt, the file is first truncated to ShrinkTo bytes. Test
// thread only.
QByteArray ShrinkPath;
off_t ShrinkAt = -1;
off_t ShrinkTo = 0;
int Shrinks = 0;

constexpr off_t DataOffset = 44;       // bytes: the samples follow the 44-byte header
constexpr off_t ReadBlock = 64 * 1024; // bytes the reader asks for at a time

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Every value differs from its neighbours, so a lost or repeated block
// shows: signed 16-bit values, or unsigned bytes for 8 bits.
std::vector<int> distinctValues(int count, int bits)
{
    std::vector<int> values(std::size_t(count), 0);
    for (int i = 0; i < count; ++i)
        values[std::size_t(i)] = bits == 16 ? (i * 7919) % 65536 - 32768 : (i * 31) % 256;
    return values;
}

} // namespace

namespace {

bool IsShrinkFile(int descriptor)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(descriptor, &opened) == 0 && ::stat(ShrinkPath.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

extern "C" ssize_t read(int descriptor, void* buffer, size_t count)
{
    using TRead = ssize_t (*)(int, void*, size_t);
    static const auto systemRead = reinterpret_cast<TRead>(::dlsym(RTLD_NEXT, "read"));
    if (ShrinkAt >= 0 && IsShrinkFile(descriptor) && ::lseek(descriptor, 0, SEEK_CUR) >= ShrinkAt) {
        if (::truncate(ShrinkPath.constData(), ShrinkTo) == 0)
            ++Shrinks;
        ShrinkAt = -1;
    }
    return systemRead(descriptor, buffer, count);
}

class WaveShrinkTest : public QObject
{
    Q_OBJECT

private slots:
    void fileCutShortDuringTheRead_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("samples");
        QTest::addColumn<qint64>("shrinkAt");
        QTest::addColumn<qint64>("shrinkTo");
        QTest::addColumn<int>("read");

        QTest::newRow("16 bits, within the second block")
            << 16 << 100000 << qint64(DataOffset + ReadBlock) << qint64(DataOffset + ReadBlock + 1000) << 32768 + 500;
        QTest::newRow("16 bits, an odd byte left")
            << 16 << 100000 << qint64(DataOffset + ReadBlock) << qint64(DataOffset + ReadBlock + 1001) << 32768 + 500;
        QTest::newRow("16 bits, at the end of the first block")
            << 16 << 100000 << qint64(DataOffset + ReadBlock) << qint64(DataOffset + ReadBlock) << 32768;
        QTest::newRow("8 bits, within the second block")
            << 8 << 200000 << qint64(DataOffset + ReadBlock) << qint64(DataOffset + ReadBlock + 333) << 65536 + 333;
        QTest::newRow("16 bits, after the header") << 16 << 1000 << qint64(DataOffset) << qint64(DataOffset) << 0;
    }
    void fileCutShortDuringTheRead()
    {
        QFETCH(int, bits);
        QFETCH(int, samples);
        QFETCH(qint64, shrinkAt);
        QFETCH(qint64, shrinkTo);
        QFETCH(int, read);

        QStringList boxes;
        SetMessageBoxSink([&boxes](const QString& text, const QString&, TMessageIcon) { boxes << text; });
        QTemporaryDir dir;
        TWaveGraph view;
        // A previous wave, longer than what the cut file yields in the last row.
        const std::vector<int> previous{7, -7, 9, 11};
        const QString previousPath = dir.filePath(QStringLiteral("previous.wav"));
        QVERIFY(TWavFixture().rate(8000).data(Pcm16(previous)).WriteTo(previousPath));
        QVERIFY(view.LoadFromFile(previousPath));

        const std::vector<int> values = distinctValues(samples, bits);
        std::vector<int> expected(std::size_t(samples), 0);
        std::copy(previous.begin(), previous.end(), expected.begin());
        for (int i = 0; i < read; ++i)
            expected[std::size_t(i)] = bits == 16 ? values[std::size_t(i)] : values[std::size_t(i)] - 127;
        const QString path = dir.filePath(QStringLiteral("shrinking.wav"));
        const QByteArray data = bits == 16 ? Pcm16(values) : Pcm8(values);
        QVERIFY(TWavFixture().bits(std::uint16_t(bits)).data(data).WriteTo(path));
        const int descriptors = openDescriptors();

        ShrinkPath = QFile::encodeName(path);
        ShrinkAt = off_t(shrinkAt);
        ShrinkTo = off_t(shrinkTo);
        Shrinks = 0;
        QString error;
        try {
            view.LoadFromFile(path);
        } catch (const TError& e) {
            error = e.Message();
        }
        ShrinkAt = -1;
        SetMessageBoxSink({});

        QCOMPARE(Shrinks, 1);
        QCOMPARE(QFileInfo(path).size(), shrinkTo);
        QCOMPARE(error, QStringLiteral("Read beyond end of file"));
        QVERIFY(boxes.isEmpty());
        QCOMPARE(openDescriptors(), descriptors);
        QCOMPARE(view.SampleCount, samples);
        QCOMPARE(view.MinY, 0);
        QCOMPARE(view.MaxY, 0);
        QCOMPARE(std::vector<int>(view.Samples.begin(), view.Samples.end()), expected);
    }
};

QTEST_MAIN(WaveShrinkTest)
#include "tst_waveshrink.moc"
