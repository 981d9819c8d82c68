#pragma once

#include "Ltas/LtasOptions.h"
#include "VoiceAnalysis/PitchAnalysis.h"
#include "VoiceAnalysis/PitchContour.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>

// The pitch contour of one recording, in the command's 16 000 Hz mono
// signal. The first reading (the spectrum's) feeds a first look over every
// voice's range and notes the signal's peak; Finish reads the recording a
// second time for Praat's To Pitch (ac) within the voice's own range (see
// TPitchRange), or within --pitch-range, with the peak of the first reading,
// so no more than a window of samples is ever held.
class TRecordingPitch
{
public:
    using TProgress = std::function<void(double doneFraction)>;

    // samples: what the first reading will hand on.
    TRecordingPitch(const TLtasOptions& options, long long samples);
    ~TRecordingPitch();

    void Add(std::span<const double> block);
    // Reads `path` again (as `options` say) and returns the contour.
    TPitchContour Finish(const QString& path, const TProgress& onProgress);
    // How the range was found, for the report: "61-245 Hz, from the voice's
    // quartiles" or "given".
    QString RangeText() const { return FRangeText; }

private:
    const TLtasOptions& FOptions;
    long long FSamples;
    std::unique_ptr<TPitchAnalysis> FFirstLook; // none when the range is given
    long long FRead = 0;                        // samples of the first reading
    double FLowest = 0, FHighest = 0, FSum = 0; // of them
    QString FRangeText;
};
