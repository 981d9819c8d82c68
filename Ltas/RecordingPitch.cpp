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
constexpr double FirstLookRate = TBlockReader::SampleRate / 4.0; // Hz, Nyquist 2 kHz over the look's 1200 Hz

// Praat's To Pitch (ac) within `range`, a frame at most every 10 ms.
TPitchSettings SettingsWithin(const TPitchRange& range)
{
    TPitchSettings settings = TPitchSettings::Autocorrelation(range.FloorHz, range.CeilingHz);
    settings.TimeStepSeconds = std::max(ShortestStepSeconds, settings.StepSeconds());
    return settings;
}

TPitchRange GivenRange(const TLtasOptions& options)
{
    return options.PitchRange ? TPitchRange{options.PitchRange->first, options.PitchRange->second} : TPitchRange{};
}

} // namespace

TRecordingPitch::TRecordingPitch(const TLtasOptions& options, const QString& path, long long samples, bool canReadAgain)
    : FOptions(options)
    , FPath(path)
    , FSamples(samples)
{
    // A pipe or a device gives its sound once: the pitch is taken in the
    // same reading, within the range given or every voice's.
    if (!canReadAgain)
        FOnce = std::make_unique<TPitchAnalysis>(SettingsWithin(GivenRange(options)), TBlockReader::SampleRate,
                                                 samples);
    else if (!options.PitchRange)
        FFirstLook = std::make_unique<TPitchAnalysis>(TPitchRange::FirstLook(), FirstLookRate, samples / 4);
}

TRecordingPitch::~TRecordingPitch() = default;

void TRecordingPitch::Add(std::span<const double> block)
{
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
    if (FOnce)
        FOnce->Add(block);
    if (FFirstLook) {
        FHalf.clear();
        FQuarter.clear();
        FToHalf.Process(block, FHalf);
        FToQuarter.Process(FHalf, FQuarter);
        FFirstLook->Add(FQuarter);
    }
}

TPitchContour TRecordingPitch::Finish(const TProgress& onProgress)
{
    if (FOnce) {
        FRangeText = FOptions.PitchRange
            ? QStringLiteral("%1-%2 Hz, given").arg(FOptions.PitchRange->first).arg(FOptions.PitchRange->second)
            : QStringLiteral("%1-%2 Hz, in one reading: it is not a file that can be read again for the voice's own "
                             "range; give --pitch-range")
                  .arg(TPitchRange::FirstLookFloorHz)
                  .arg(TPitchRange::FirstLookCeilingHz);
        return FOnce->Finish();
    }
    TPitchRange range;
    const double mean = FRead > 0 ? FSum / double(FRead) : 0;
    const double peak = std::max(FHighest - mean, mean - FLowest);
    if (FFirstLook) {
        TPitchContour firstLook = FFirstLook->Finish();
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
        range = GivenRange(FOptions);
        FRangeText = QStringLiteral("%1-%2 Hz, given").arg(range.FloorHz).arg(range.CeilingHz);
    }
    TPitchAnalysis analysis(SettingsWithin(range), TBlockReader::SampleRate, FSamples, peak);
    TBlockReader reader(FPath, FOptions.FromSeconds, FOptions.ToSeconds, FOptions.Channel);
    reader.ReadBlocks([&](std::span<const double, TBlockReader::BlockLength> block) { analysis.Add(block); },
                      onProgress);
    return analysis.Finish();
}
