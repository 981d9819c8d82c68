#pragma once

#include "Ltas/LtasOptions.h"
#include "VoiceAnalysis/HalfRate.h"
#include "VoiceAnalysis/PitchAnalysis.h"
#include "VoiceAnalysis/PitchContour.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// The pitch contour of one recording, in the command's 16 000 Hz mono
// signal. The first reading (the spectrum's) feeds a first look over every
// voice's range, at a quarter of the rate (its quartiles need no more), and
// notes the signal's peak; Finish reads the recording a
// second time for Praat's To Pitch (ac) within the voice's own range (see
// TPitchRange), or within --pitch-range, with the peak of the first reading,
// so no more than a window of samples is ever held. A pipe or a device,
// which cannot be read again, has its pitch taken in the first reading.
class TRecordingPitch
{
public:
    using TProgress = std::function<void(double doneFraction)>;

    // samples: what the first reading of `path` will hand on; canReadAgain:
    // whether it is a file rather than a pipe or a device.
    TRecordingPitch(const TLtasOptions& options, const QString& path, long long samples, bool canReadAgain);
    ~TRecordingPitch();

    void Add(std::span<const double> block);
    // Reads the recording again (as the options say) where it can and
    // returns the contour.
    TPitchContour Finish(const TProgress& onProgress);
    // How the range was found, for the report: "61-245 Hz, from the voice's
    // quartiles" or "given".
    QString RangeText() const { return FRangeText; }

private:
    const TLtasOptions& FOptions;
    QString FPath;
    long long FSamples;
    std::unique_ptr<TPitchAnalysis> FOnce;      // when the recording cannot be read again
    std::unique_ptr<TPitchAnalysis> FFirstLook; // when the range is to be found
    THalfRate FToHalf, FToQuarter;
    std::vector<double> FHalf, FQuarter;
    long long FRead = 0;                        // samples of the first reading
    double FLowest = 0, FHighest = 0, FSum = 0; // of them
    QString FRangeText;
};
