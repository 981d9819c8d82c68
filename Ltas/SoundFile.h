#pragma once

#include <QString>

#include <sndfile.h>

#include <vector>

// One sound file in any format libsndfile reads, read front to back as a
// mono signal: the mean of its channels, in 16-bit sample units (full scale
// 32768), so a 16-bit mono file reads as exactly its samples.
class TSoundFile
{
public:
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
    // error.
    sf_count_t ReadMono(std::vector<float>& mono, sf_count_t maxFrames);

private:
    QString FPath;
    SF_INFO FInfo{};
    SNDFILE* FFile = nullptr;
    std::vector<float> FInterleaved;
};
