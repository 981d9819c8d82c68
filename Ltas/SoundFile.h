#pragma once

#include <QString>

#include <sndfile.h>

#include <optional>
#include <vector>

// One sound file in any format libsndfile reads, read front to back as a
// mono signal: the mean of its channels or one channel, in 16-bit sample
// units (full scale 32768), so a 16-bit mono file reads as exactly its
// samples. What was read is counted, so that clipping and channels that
// cancel each other in the mean can be told. A sample that
// is not a number, infinite, or further than MostFullScales beyond full
// scale (only floating-point files hold such) is refused.
class TSoundFile
{
public:
    // Float recordings may pass full scale before a limiter; 24 dB beyond
    // it is no longer sound but damaged or mislabelled data.
    static constexpr float MostFullScales = 16.0f;
    // Sample rates outside these are a damaged header, not a recording:
    // converting them would take memory out of all proportion to the file.
    static constexpr int LowestRate = 1000;     // Hz
    static constexpr int HighestRate = 1000000; // Hz

    // channel: 1 .. Channels() for that channel alone, 0 for the mean of
    // all. Throws TLtasError naming the file and the reason in the user's
    // terms (no such file, empty, not a sound file, a sample rate no
    // recording has, no such channel).
    explicit TSoundFile(const QString& path, int channel = 0);
    ~TSoundFile();
    TSoundFile(const TSoundFile&) = delete;
    TSoundFile& operator=(const TSoundFile&) = delete;

    int SampleRate() const { return FInfo.samplerate; }
    int Channels() const { return FInfo.channels; }
    sf_count_t Frames() const { return FInfo.frames; }
    // A file cut short: the seconds its header announces where more than
    // Frames() are there; whether it is an Ogg stream without its last page.
    std::optional<double> AnnouncedSeconds() const { return FAnnouncedSeconds; }
    bool OggEndMissing() const { return FOggEndMissing; }
    // Whether it is a regular file, which can be read again, rather than a
    // pipe or a device, which gives its sound once.
    bool CanReadAgain() const { return FCanReadAgain; }

    // Moves to frame `frame` (below Frames()); throws TLtasError when the
    // format cannot seek there.
    void Seek(sf_count_t frame);
    // Replaces `mono` with the next frames, at most `maxFrames` and at most
    // what fits a bounded buffer whatever the header's channel count; returns
    // their number, 0 at the end of the file. Throws TLtasError on a decoding
    // error and on a sample out of range, naming its time.
    sf_count_t ReadMono(std::vector<float>& mono, sf_count_t maxFrames);

    // Of the samples read so far (of the channel read, or of every channel):
    // how many, and how many are at full scale, as a clipped recording holds.
    long long SamplesRead() const { return FSamplesRead; }
    long long FramesRead() const { return FFramesRead; }
    long long FullScaleSamples() const { return FFullScaleSamples; }
    // Of those, how many are not 0: none in a silent recording.
    long long NonZeroSamples() const { return FNonZeroSamples; }
    // Mean squares of what was read: of the channels one by one, averaged,
    // and of the mono signal made of them.
    double ChannelsMeanSquare() const;
    double MonoMeanSquare() const;

private:
    [[noreturn]] void refuse(float sample, sf_count_t frame) const;

    QString FPath;
    SF_INFO FInfo{};
    SNDFILE* FFile = nullptr;
    int FChannel;             // 0: the mean of all
    sf_count_t FPosition = 0; // frame of the next read
    std::vector<float> FInterleaved;
    long long FSamplesRead = 0;
    long long FFullScaleSamples = 0;
    long long FNonZeroSamples = 0;
    std::optional<double> FAnnouncedSeconds;
    bool FOggEndMissing = false;
    bool FCanReadAgain = false;
    long long FFramesRead = 0;
    double FChannelsSquares = 0; // in libsndfile's float units
    double FMonoSquares = 0;
};
