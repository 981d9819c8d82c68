#pragma once

#include <array>
#include <cstdint>

// The first 44 bytes of a WAV file, taken as the canonical PCM header: the
// fields the reader uses lie at fixed offsets, little-endian. No tag is
// compared and no chunk is walked; a file of any other layout is read by the
// same offsets.
struct TRiffHeader
{
    static constexpr int Size = 44; // bytes

    std::array<std::uint8_t, Size> Bytes{};

    // The RIFF chunk size: the file length minus 8 in the canonical layout.
    std::int32_t RiffSize() const { return std::int32_t(word32(4)); }
    std::uint16_t Channels() const { return word16(22); }
    std::int32_t SamplesPerSec() const { return std::int32_t(word32(24)); }
    std::uint16_t BitsPerSample() const { return word16(34); }

private:
    std::uint16_t word16(int offset) const { return std::uint16_t(Bytes[offset] | Bytes[offset + 1] << 8); }
    std::uint32_t word32(int offset) const
    {
        return std::uint32_t(word16(offset)) | std::uint32_t(word16(offset + 2)) << 16;
    }
};
