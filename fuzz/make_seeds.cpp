// Writes the reader's test fixtures as the fuzzer's seed corpus.
#include "testsupport/WavFixture.h"

#include <QDir>
#include <QString>

#include <cmath>
#include <cstdio>
#include <vector>

// Builds small WAV files in memory, some well formed and some with odd sizes, rates or cut-off
// ends, and writes each under its own name into the folder given as the only argument. Exit status
// 2 means wrong usage, 1 a failed write.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself, with missing parents, since the seeds are written straight into
    // it.
    folder.mkpath(QStringLiteral("."));

    std::vector<int> sine;
    // 16 samples per period: i = 4 gives sin(pi/2), the peak of 10000.
    for (int i = 0; i < 600; ++i)
        sine.push_back(int(std::lround(10000 * std::sin(2 * M_PI * 1000 * i / 16000.0))));
    const QByteArray pcm16 = Pcm16(sine);
    // 0x80 is the midpoint of unsigned 8-bit samples, so this is silence.
    const QByteArray pcm8(600, char(0x80));

    struct Seed
    {
        const char* name;
        QByteArray bytes;
    };
    // The trailer's explicit length of 12 keeps the zero bytes of its chunk size; without it the
    // array would end after the \4.
    const Seed seeds[] = {
        {"16000-1-16.wav", TWavFixture().data(pcm16).Bytes()},
        {"11025-1-8.wav", TWavFixture().rate(11025).bits(8).data(pcm8).Bytes()},
        {"16000-2-16.wav", TWavFixture().channels(2).data(pcm16).Bytes()},
        {"16000-1-24.wav", TWavFixture().bits(24).data(pcm16).Bytes()},
        {"riff-35.wav", TWavFixture().riffSize(35).Bytes()},
        {"riff-36.wav", TWavFixture().riffSize(36).Bytes()},
        {"riff-37.wav", TWavFixture().riffSize(37).data(QByteArray(2, '\x7f')).Bytes()},
        {"chunk-after-data.wav", TWavFixture().data(pcm16).trailer(QByteArray("LIST\4\0\0\0abcd", 12)).Bytes()},
        {"short-20.wav", TWavFixture().data(pcm16).Bytes().left(20)},
        {"rate-0.wav", TWavFixture().rate(0).data(pcm16).Bytes()},
        {"riff-negative.wav", TWavFixture().riffSize(-8).data(pcm16).Bytes()},
        {"riff-beyond-file.wav", TWavFixture().riffSize(2000000000).data(pcm16).Bytes()},
    };
    // The first failed write ends the run; seeds written before it stay in the folder.
    for (const Seed& seed : seeds)
        if (!TWavFixture::WriteFile(folder.filePath(QString::fromLatin1(seed.name)), seed.bytes))
            return 1;
    return 0;
}
