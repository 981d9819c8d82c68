#pragma once

#include <QtGlobal>

#include <array>

// The program's one sound format: what capture records, what a recording is
// converted to before its long-term average, and what the analysis reads.
namespace SoundFormat {

inline constexpr int SampleRate = 16000; // samples per second, one channel, 16-bit
inline constexpr int BlockLength = 512;  // samples per analysed block

using TBlock = std::array<qint16, BlockLength>; // one analysed block, raw samples

} // namespace SoundFormat
