/*
 * Works out how long a sound file claims to be, from its own bytes. THeaderLength::Of opens the
 * file once and tries WAV, AIFF and Ogg in turn; each parser compares the magic bytes at offset 0
 * and gives up without a result when they are not its own. The three share one TReader, whose
 * reads seek to an absolute offset first, so none depends on where another stopped.
 */
#include "Ltas/HeaderLength.h"

#include "Ltas/FileName.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr std::uint32_t StreamingPlaceholder = 0x7FFFF000; // sizes from here up: written by a streaming writer
// A page takes at most 27 + 255 + 255 * 255 = 65307 bytes, so a whole final page fits in these
// 65536.
constexpr long OggTail = 1 << 16;                          // bytes: more than the largest Ogg page
constexpr int OggPageHeader = 27;                          // bytes before the segment table
constexpr unsigned char OggEndOfStream = 0x04;

// Owns the FILE, hence no copying: two owners would close it twice. A failed open leaves a null
// handle, on which Read gives false and Size -1, so the parsers need no check of their own.
class TReader
{
public:
    explicit TReader(const QString& path)
        : FFile(std::fopen(FileName::Path(path).c_str(), "rb"))
    {
    }
    ~TReader()
    {
        if (FFile)
            std::fclose(FFile);
    }
    TReader(const TReader&) = delete;
    TReader& operator=(const TReader&) = delete;

    // All or nothing: a read that runs past the end fails, which is how the chunk walks stop.
    bool Read(long at, unsigned char* bytes, std::size_t count)
    {
        return FFile && std::fseek(FFile, at, SEEK_SET) == 0 && std::fread(bytes, 1, count, FFile) == count;
    }
    long Size() { return FFile && std::fseek(FFile, 0, SEEK_END) == 0 ? std::ftell(FFile) : -1; }

private:
    std::FILE* FFile;
};

std::uint32_t Little32(const unsigned char* b)
{
    // Widened before the shift, since a byte of 0x80 or more shifted by 24 would not fit an int.
    // Bytes 10 B1 02 00 give 176400.
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}
std::uint32_t Big32(const unsigned char* b)
{
    return std::uint32_t(b[3]) | std::uint32_t(b[2]) << 8 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[0]) << 24;
}

// RIFF WAVE: the data chunk's size over the fmt chunk's bytes per second.
std::optional<double> WaveSeconds(TReader& file)
{
    unsigned char head[12];
    if (!file.Read(0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return {};
    std::uint32_t bytesPerSecond = 0;
    for (long at = 12;;) {
        unsigned char chunk[20]; // its id, its size, and of a fmt chunk the format, channels, rate and bytes per second
        if (!file.Read(at, chunk, 8))
            return {};
        const std::uint32_t size = Little32(chunk + 4);
        // The byte rate stands 8 bytes into the chunk's body, hence chunk + 16.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && file.Read(at + 8, chunk + 8, 12))
            bytesPerSecond = Little32(chunk + 16);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk met before fmt finds the rate still 0 and gives nothing, which also
            // avoids dividing by it. 352800 bytes at 176400 a second give 2.0.
            if (bytesPerSecond == 0 || size == 0 || size >= StreamingPlaceholder)
                return {};
            return double(size) / bytesPerSecond;
        }
        if (size >= StreamingPlaceholder)
            return {};
        // An odd chunk is followed by a pad byte: one of 5 bytes at 12 puts the next at 12 + 8 + 5
        // + 1 = 26.
        at += 8 + long(size) + long(size % 2);
    }
}

// AIFF and AIFF-C: the COMM chunk's frame count.
std::optional<double> AiffSeconds(TReader& file, int sampleRate)
{
    unsigned char head[12];
    if (!file.Read(0, head, sizeof head) || std::memcmp(head, "FORM", 4) != 0
        || (std::memcmp(head + 8, "AIFF", 4) != 0 && std::memcmp(head + 8, "AIFC", 4) != 0))
        return {};
    for (long at = 12;;) {
        unsigned char chunk[14];
        if (!file.Read(at, chunk, 8))
            return {};
        const std::uint32_t size = Big32(chunk + 4);
        if (std::memcmp(chunk, "COMM", 4) == 0) {
            if (!file.Read(at + 8, chunk + 8, 6))
                return {};
            const std::uint32_t frames = Big32(chunk + 10);
            if (frames == 0 || frames >= StreamingPlaceholder)
                return {};
            return double(frames) / sampleRate;
        }
        if (size >= StreamingPlaceholder)
            return {};
        at += 8 + long(size) + long(size % 2);
    }
}

// The last whole Ogg page in the file's tail: whether it ends the stream,
// and its granule position.
void ReadOggEnd(TReader& file, THeaderLength& length)
{
    unsigned char capture[4];
    if (!file.Read(0, capture, 4) || std::memcmp(capture, "OggS", 4) != 0)
        return;
    const long size = file.Size();
    if (size <= 0)
        return;
    const long start = std::max(0L, size - OggTail);
    std::vector<unsigned char> tail(std::size_t(size - start));
    if (tail.empty() || !file.Read(start, tail.data(), tail.size()))
        return;
    for (std::size_t at = 0; at + OggPageHeader <= tail.size(); ++at) {
        const unsigned char* page = tail.data() + at;
        if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0)
            continue;
        const std::size_t segments = page[26];
        if (at + OggPageHeader + segments > tail.size())
            break;
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s)
            body += page[OggPageHeader + s];
        if (at + OggPageHeader + segments + body > tail.size())
            break; // cut inside this page
        std::uint64_t granule = 0;
        for (int b = 7; b >= 0; --b)
            granule = granule << 8 | page[6 + b];
        // Each whole page overwrites what the one before it set, so the last one stands.
        length.OggEndMissing = (page[5] & OggEndOfStream) == 0;
        // All ones means that no packet ends on this page, so the earlier position is kept.
        if (granule != ~std::uint64_t(0))
            length.OggLastFrame = static_cast<long long>(granule);
        // One short of the next page, for the loop's ++at: 2 segments and a body of 300 at 0 give
        // 328, then 329.
        at += OggPageHeader + segments + body - 1;
    }
}

} // namespace

THeaderLength THeaderLength::Of(const QString& path, int sampleRate)
{
    THeaderLength length;
    // A pipe's bytes are libsndfile's alone: reading them here would take
    // them from it.
    std::error_code error;
    // With an error_code a missing file gives false instead of throwing.
    if (!std::filesystem::is_regular_file(FileName::Path(path), error))
        return length;
    TReader file(path);
    length.AnnouncedSeconds = WaveSeconds(file);
    if (!length.AnnouncedSeconds)
        length.AnnouncedSeconds = AiffSeconds(file, sampleRate);
    if (!length.AnnouncedSeconds)
        ReadOggEnd(file, length);
    return length;
}
