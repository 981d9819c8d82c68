#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <optional>
#include <vector>

// A WAV file built byte by byte for the tests, the benchmarks and the fuzz
// seeds: the canonical layout (RIFF header, format chunk, data chunk), with
// every field a reader looks at settable, also to values a well-formed file
// would never hold. Header only: the fuzz build has no test libraries.
class TWavFixture
{
public:
    TWavFixture& channels(std::uint16_t v)
    {
        FChannels = v;
        return *this;
    }
    TWavFixture& rate(std::int32_t v)
    {
        FRate = v;
        return *this;
    }
    TWavFixture& bits(std::uint16_t v)
    {
        FBits = v;
        return *this;
    }
    TWavFixture& data(const QByteArray& v)
    {
        FData = v;
        return *this;
    }
    TWavFixture& formatTag(std::uint16_t v)
    {
        FFormatTag = v;
        return *this;
    }
    // Bytes of the format chunk beyond the usual 16: zeros, or given ones.
    TWavFixture& formatExtra(int v)
    {
        FFormatExtra = QByteArray(v, '\0');
        return *this;
    }
    TWavFixture& formatExtra(const QByteArray& v)
    {
        FFormatExtra = v;
        return *this;
    }
    TWavFixture& trailer(const QByteArray& v)
    {
        FTrailer = v;
        return *this;
    }
    TWavFixture& riffSize(std::int32_t v)
    {
        FRiffSize = v;
        return *this;
    }

    QByteArray Bytes() const
    {
        QByteArray out;
        const auto put16 = [&](std::uint16_t v) {
            char b[2];
            qToLittleEndian(v, b);
            out.append(b, 2);
        };
        const auto put32 = [&](std::uint32_t v) {
            char b[4];
            qToLittleEndian(v, b);
            out.append(b, 4);
        };
        const int blockAlign = FChannels * FBits / 8;
        out.append("RIFF");
        put32(0); // patched below
        out.append("WAVEfmt ");
        put32(std::uint32_t(16 + FFormatExtra.size()));
        put16(FFormatTag);
        put16(FChannels);
        put32(std::uint32_t(FRate));
        put32(std::uint32_t(FRate) * std::uint32_t(blockAlign));
        put16(std::uint16_t(blockAlign));
        put16(FBits);
        out.append(FFormatExtra);
        out.append("data");
        put32(std::uint32_t(FData.size()));
        out.append(FData);
        out.append(FTrailer);
        qToLittleEndian(std::uint32_t(FRiffSize.value_or(std::int32_t(out.size() - 8))), out.data() + 4);
        return out;
    }

    bool WriteTo(const QString& path) const { return WriteFile(path, Bytes()); }

    static bool WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

private:
    std::uint16_t FFormatTag = 1; // PCM
    std::uint16_t FChannels = 1;
    std::int32_t FRate = 16000; // samples per second
    std::uint16_t FBits = 16;
    QByteArray FData;                      // content of the data chunk
    QByteArray FFormatExtra;               // the format chunk beyond the usual 16 bytes
    QByteArray FTrailer;                   // chunks behind the data chunk
    std::optional<std::int32_t> FRiffSize; // unset: the file's length minus 8
};

// Sample data: signed 16-bit little-endian values.
inline QByteArray Pcm16(const std::vector<int>& values)
{
    QByteArray out(qsizetype(values.size() * 2), '\0');
    for (std::size_t i = 0; i < values.size(); ++i)
        qToLittleEndian(std::int16_t(values[i]), out.data() + 2 * i);
    return out;
}

// Sample data: unsigned 8-bit values.
inline QByteArray Pcm8(const std::vector<int>& bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(std::uint8_t(b)));
    return out;
}
