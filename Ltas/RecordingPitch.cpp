#include "Ltas/RecordingPitch.h"

#include "Ltas/BlockReader.h"
#include "VoiceAnalysis/PitchRange.h"

#include <algorithm>

namespace {

// Praat's step is a quarter window, 0.75 / floor: 1.1 ms for a soprano,
// 3 million frames an hour. A contour for people and spreadsheets needs no
// more than a frame every 10 ms, where Praat's own step for its default
// 75 Hz floor lies; the window stays the voice's own.
constexpr double ShortestStepSeconds = 0.01;

} // namespace

TRecordingPitch::TRecordingPitch(const TLtasOptions& options, long long samples)
    : FOptions(options)
    , FSamples(samples)
{
    if (!options.PitchRange)
        FFirstLook = std::make_unique<TPitchAnalysis>(TPitchSettings::Autocorrelation(TPitchRange::FirstLookFloorHz,
                                                                                      TPitchRange::FirstLookCeilingHz),
                                                      TBlockReader::SampleRate, samples);
}

TRecordingPitch::~TRecordingPitch() = default;

void TRecordingPitch::Add(std::span<const double> block)
{
    if (FFirstLook) {
        FFirstLook->Add(block);
        return;
    }
    if (block.empty())
        return;
    if (FRead == 0)
        FLowest = FHighest = block.front();
    FRead += static_cast<long long>(block.size());
    for (double sample : block) {
        FSum += sample;
        FLowest = std::min(FLowest, sample);
        FHighest = std::max(FHighest, sample);
    }
}

TPitchContour TRecordingPitch::Finish(const QString& path, const TProgress& onProgress)
{
    TPitchRange range;
    double peak = 0;
    if (FFirstLook) {
        peak = FFirstLook->Peak();
        const TPitchContour firstLook = FFirstLook->Finish();
        FFirstLook.reset();
        const std::optional<TPitchRange> voice = TPitchRange::OfVoice(firstLook);
        if (!voice) {
            FRangeText = QStringLiteral("%1-%2 Hz").arg(range.FloorHz).arg(range.CeilingHz);
            return firstLook; // nothing voiced to look closer at
        }
        range = *voice;
        FRangeText = QStringLiteral("%1-%2 Hz, from the quartiles of a first look over %3-%4 Hz")
                         .arg(range.FloorHz, 0, 'f', 0)
                         .arg(range.CeilingHz, 0, 'f', 0)
                         .arg(TPitchRange::FirstLookFloorHz)
                         .arg(TPitchRange::FirstLookCeilingHz);
    } else {
        range = {FOptions.PitchRange->first, FOptions.PitchRange->second};
        const double mean = FRead > 0 ? FSum / double(FRead) : 0;
        peak = std::max(FHighest - mean, mean - FLowest);
        FRangeText = QStringLiteral("%1-%2 Hz, given").arg(range.FloorHz).arg(range.CeilingHz);
    }
    TPitchSettings settings = TPitchSettings::Autocorrelation(range.FloorHz, range.CeilingHz);
    settings.TimeStepSeconds = std::max(ShortestStepSeconds, settings.StepSeconds());
    TPitchAnalysis analysis(settings, TBlockReader::SampleRate, FSamples, peak);
    TBlockReader reader(path, FOptions.FromSeconds, FOptions.ToSeconds, FOptions.Channel);
    reader.ReadBlocks([&](std::span<const double, TBlockReader::BlockLength> block) { analysis.Add(block); },
                      onProgress);
    return analysis.Finish();
}
