#pragma once

#include <QString>

#include <sndfile.h>

#include <vector>

// One sound file in any format libsndfile reads, read front to back as a
// mono signal: the mean of its channels, in 16-bit sample units (full scale
// 32768), so a 16-bit mono file reads as exactly its samples. A sample that
// is not a number, infinite, or further than MostFullScales beyond full
// scale (only floating-point files hold such) is refused.
class TSoundFile
{
public:
    // Float recordings may pass full scale before a limiter; 24 dB beyond
    // it is no longer sound but damaged or mislabelled data.
    static constexpr float MostFullScales = 16.0f;

    // Throws TLtasError naming the file and libsndfile's reason.
    explicit TSoundFile(const QString& path);
    ~TSoundFile();
    TSoundFile(const TSoundFile&) = delete;
    TSoundFile& operator=(const TSoundFile&) = delete;

    int SampleRate() const { return FInfo.samplerate; }
    int Channels() const { return FInfo.channels; }
    sf_count_t Frames() const { return FInfo.frames; }

    // Moves to frame `frame` (below Frames()); throws TLtasError when the
    // format cannot seek there.
    void Seek(sf_count_t frame);
    // Replaces `mono` with the next frames, at most `maxFrames` and at most
    // what fits a bounded buffer whatever the header's channel count; returns
    // their number, 0 at the end of the file. Throws TLtasError on a decoding
    // error and on a sample out of range, naming its time.
    sf_count_t ReadMono(std::vector<float>& mono, sf_count_t maxFrames);

private:
    [[noreturn]] void refuse(float sample, sf_count_t frame) const;

    QString FPath;
    SF_INFO FInfo{};
    SNDFILE* FFile = nullptr;
    sf_count_t FPosition = 0; // frame of the next read
    std::vector<float> FInterleaved;
};
