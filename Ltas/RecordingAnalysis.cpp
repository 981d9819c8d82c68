/*
 * Runs a recording through one pass of TBlockReader that feeds its consumers side by side: the
 * average asked for, a second one where the measures need it, the frame measures, the signal's
 * peak and the pitch. After the pass it rejects a recording that gives no average, then writes the
 * report's lines, and only then finishes the pitch and the measures, which may read the recording
 * again. That order matters, since jitter, shimmer and vibrato are taken from the finished
 * contour. BandPointsOf sets the point above which the spectra are cut off or zeroed.
 */
#include "Ltas/RecordingAnalysis.h"

#include "Ltas/BlockReader.h"
#include "Ltas/LtasError.h"
#include "Ltas/MeasuredPieces.h"
#include "Ltas/PieceMeasures.h"
#include "Ltas/ProgressLine.h"
#include "Ltas/PulseInput.h"
#include "Ltas/RecordingPitch.h"
#include "Ltas/Resampler.h"
#include "VoiceAnalysis/ChartSpectrum.h"
#include "VoiceAnalysis/LtasAverage.h"
#include "VoiceAnalysis/Vibrato.h"
#include "VoiceAnalysis/VoiceSpectrum.h"
#include "desktop/Terminal.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

namespace {

constexpr double LongRangeSeconds = 30.0; // longer ranges show progress
constexpr long long FewestKeptShare = 5;  // fewer than one block in this many kept gets a warning
constexpr double MostClippedShare = 0.01; // more samples at full scale than this get a warning
constexpr double CancelledMix = 1e-3;     // the mono mix 30 dB under its channels: they cancel

QString GateText(const TLtasAverage& average)
{
    const double level = average.NoiseLevel();
    // A whole level is written without decimals, another with two: 55 as "55", 55.5 as "55.50".
    const QString number = QString::number(level, 'f', level == std::floor(level) ? 0 : 2);
    switch (average.GateRule()) {
    case TLtasGate::TRule::Recording:
        return QStringLiteral("%1 (from the recording's levels)").arg(number);
    case TLtasGate::TRule::StartUp:
        return QStringLiteral("%1 (calibrated on the first blocks)").arg(number);
    case TLtasGate::TRule::Given:
        break;
    }
    return QStringLiteral("%1 (given)").arg(number);
}

// The average power of each point within the band, or nothing when no block
// passed the gate.
std::vector<double> PowerOf(const TLtasAverage& average, std::size_t bandPoints)
{
    std::vector<double> power = average.MeanPower();
    // The smaller of the two sizes, so that an empty average stays empty rather than being filled
    // with zeros.
    power.resize(std::min(power.size(), bandPoints));
    return power;
}

} // namespace

double TopHz(std::size_t bandPoints)
{
    // Point 0 lies at 0 Hz, so the last of n points is n - 1 steps up. bandPoints must be at least
    // 1, or the unsigned subtraction wraps round.
    return double(bandPoints - 1) * SpectrumAnalysis::HertzPerPoint;
}

std::size_t BandPointsOf(int sampleRate)
{
    constexpr int rate = TBlockReader::SampleRate;
    // A recording already at 16000 Hz is not converted and keeps its full 8000 Hz. For the others
    // the lower of the two rates decides: 44100 Hz gives PassbandShare of 8000 Hz, and 8000 Hz
    // gives PassbandShare of 4000 Hz.
    const double topHz = sampleRate == rate ? rate / 2.0 : TResampler::PassbandShare * std::min(sampleRate, rate) / 2.0;
    // The 1 added counts the point at 0 Hz; the cap keeps the result usable as a position in a
    // spectrum of WidePoints values.
    return std::min(std::size_t(SpectrumAnalysis::WidePoints),
                    std::size_t(std::floor(topHz / SpectrumAnalysis::HertzPerPoint)) + 1);
}

TRecordingAnalysis TRecordingAnalysis::Of(const QString& path, const TLtasOptions& options)
{
    TBlockReader reader(path, options.FromSeconds, options.ToSeconds, options.Channel);
    const TSoundFile& file = reader.File();
    const std::size_t bandPoints = BandPointsOf(file.SampleRate());
    constexpr int wide = SpectrumAnalysis::WidePoints;
    TLtasAverage average(wide, options.Gate, options.Mean, int(bandPoints));
    // The measures always come from the tapered power average.
    const bool measure = !options.MeasuresPath.isEmpty() || !options.ReportPath.isEmpty() || options.ManyTakes();
    std::unique_ptr<TLtasAverage> voiceAverage;
    // Without a chart and with the power mean, the average itself is already the tapered power
    // average, and PowerOf takes it below instead of a second one.
    if (measure && (options.ChartAverage || options.Mean != TLtasMean::Power))
        voiceAverage = std::make_unique<TLtasAverage>(wide, options.Gate, TLtasMean::Power, int(bandPoints));
    TVoiceSpectrum voice;
    std::unique_ptr<TChartSpectrum> chart = options.ChartAverage ? std::make_unique<TChartSpectrum>() : nullptr;
    // The pitch's frames fit what the reader hands on: whole blocks.
    const auto samples = static_cast<long long>(reader.RangeSeconds() * TBlockReader::SampleRate)
        / TBlockReader::BlockLength * TBlockReader::BlockLength;
    std::unique_ptr<TRecordingPitch> pitch = options.NeedsPitch()
        ? std::make_unique<TRecordingPitch>(options, path, samples, file.CanReadAgain())
        : nullptr;
    // Built from the same whole-block sample count as the pitch, so that the pieces and the
    // contour cover the same length.
    const TMeasuredPieces pieces(samples, file.SampleRate(), file.CanReadAgain());
    std::unique_ptr<TPieceMeasures> frameMeasures = measure ? std::make_unique<TPieceMeasures>(pieces, samples)
                                                            : nullptr;
    std::unique_ptr<TPulseInput> pulses = measure ? std::make_unique<TPulseInput>() : nullptr;

    // Takes analysed side by side share one progress line, the command's.
    const bool showProgress = !options.ManyTakes() && StandardErrorIsTerminal()
        && reader.RangeSeconds() > LongRangeSeconds;
    // It writes nothing until Show is called. Its destructor wipes the line on every way out of
    // this function, the throws below included.
    TProgressLine progress(path);
    reader.ReadBlocks(
        [&](std::span<const double, TBlockReader::BlockLength> block) {
            if (frameMeasures)
                frameMeasures->Add(block);
            if (pulses)
                pulses->Add(block);
            if (chart)
                average.AddSpectrum(chart->Of(block));
            // The tapered spectrum is left out only when the chart's average is wanted without
            // measures. Add tells whether a new spectrum is ready, and that one spectrum can serve
            // both averages.
            if ((!chart || voiceAverage) && voice.Add(block)) {
                if (!chart)
                    average.AddSpectrum(voice.Spectrum());
                if (voiceAverage)
                    voiceAverage->AddSpectrum(voice.Spectrum());
            }
            if (pitch)
                pitch->Add(block);
        },
        [&](double fraction) {
            // The pitch's second reading takes the second half of the line.
            if (showProgress)
                progress.Show(pitch ? fraction / 2 : fraction);
        });
    // Both averages are finished before their counts and means are read.
    average.Finish();
    if (voiceAverage)
        voiceAverage->Finish();
    // A block of the average: the chart's, or the tapered window's step.
    const int blockStep = options.ChartAverage ? TBlockReader::BlockLength : TVoiceSpectrum::Step;
    // The checks from here on go from the plainest cause to the least plain, so that the message
    // names the real reason and a later check can count on the earlier ones.
    if (average.BlocksSeen() == 0)
        throw TLtasError(QStringLiteral("%1: the range is shorter than one block of %2 samples at 16000 Hz (%3 ms)")
                             .arg(path)
                             .arg(blockStep)
                             .arg(blockStep * 1000 / TBlockReader::SampleRate));
    // Concerns only a mix of several channels (Channel 0). With a mean square of 0.02 in the
    // channels, a mix under 0.00002 is refused. It stands before the checks for silence, so that
    // channels that cancel are not reported as a silent recording.
    if (file.Channels() > 1 && options.Channel == 0 && file.ChannelsMeanSquare() > 0
        && file.MonoMeanSquare() < CancelledMix * file.ChannelsMeanSquare())
        throw TLtasError(QStringLiteral("%1: its %2 channels cancel each other out when mixed to mono (one is the "
                                        "other upside down); choose one with --channel 1 .. --channel %2")
                             .arg(path)
                             .arg(file.Channels()));
    if (file.NonZeroSamples() == 0)
        throw TLtasError(
            QStringLiteral("%1 is silent: every sample of its %2 blocks is 0").arg(path).arg(average.BlocksSeen()));
    // Some sample is not 0 when this is reached, yet no block counted as holding sound.
    if (average.BlocksSilent() == average.BlocksSeen())
        throw TLtasError(QStringLiteral("%1: none of its %2 blocks holds sound: what is not 0 is a constant offset "
                                        "or lies past the last whole block")
                             .arg(path)
                             .arg(average.BlocksSeen()));
    std::vector<double> mean = average.Mean();
    // Blocks with sound are there by now, so an empty mean is put down to the gate, and the
    // message gives its level and where that came from.
    if (mean.empty())
        throw TLtasError(QStringLiteral("%1: no block of %2 reaches the noise gate %3; give a lower --gate")
                             .arg(path)
                             .arg(average.BlocksSeen())
                             .arg(GateText(average)));
    // bandPoints is at most WidePoints, the length of the mean, so the start of the fill lies
    // within it.
    std::fill(mean.begin() + std::ptrdiff_t(bandPoints), mean.end(), 0.0);

    TRecordingAnalysis result;
    result.Mean = std::move(mean);
    result.BandPoints = bandPoints;
    result.Blocks = average.BlocksUsed();
    result.Seconds = reader.RangeSeconds();
    result.Report.append(
        QStringLiteral("%1: %2 of %3 blocks averaged (%4%5), noise gate %6")
            .arg(path)
            .arg(average.BlocksUsed())
            .arg(average.BlocksSeen())
            .arg(options.Mean == TLtasMean::Power ? QStringLiteral("power") : QStringLiteral("amplitude"))
            .arg(options.ChartAverage ? QStringLiteral(", as the live chart") : QString())
            .arg(GateText(average)));
    // Told only when the band ends below what is shown; otherwise the missing levels would not be
    // seen.
    if (bandPoints < options.ShownPoints())
        result.Report.append(QStringLiteral("%1: recorded at %2 Hz, so it has no level above %3 Hz")
                                 .arg(path)
                                 .arg(file.SampleRate())
                                 .arg(TopHz(bandPoints), 0, 'f', 0));
    // Multiplied rather than divided, so that nothing is lost to rounding: of 100 blocks, 19 give
    // 95 and a warning, 20 give 100 and none.
    if (average.BlocksUsed() * FewestKeptShare < average.BlocksSeen())
        result.Report.append(QStringLiteral("%1: warning: fewer than a fifth of the blocks pass the noise gate, so the "
                                            "average stands for only %2 ms of the recording; see --gate")
                                 .arg(path)
                                 .arg(average.BlocksUsed() * blockStep * 1000 / TBlockReader::SampleRate));
    const auto seconds = [&](double value) { return QString::number(value, 'f', 2); };
    const double there = double(file.Frames()) / file.SampleRate();
    // At most one of the three warnings is given. A length announced by the header comes first,
    // then a decoder that stopped early, and last an Ogg stream without its end, for which no full
    // length can be told.
    if (file.AnnouncedSeconds())
        result.Report.append(QStringLiteral("%1: warning: cut short: its header announces %2 s, %3 s are there; "
                                            "what is there is analysed")
                                 .arg(path, seconds(*file.AnnouncedSeconds()), seconds(there)));
    else if (reader.EndedAt())
        result.Report.append(QStringLiteral("%1: warning: cut short: its header announces %2 s, %3 s could be "
                                            "decoded; what is there is analysed")
                                 .arg(path, seconds(there), seconds(double(*reader.EndedAt()) / file.SampleRate())));
    else if (file.OggEndMissing())
        result.Report.append(QStringLiteral("%1: warning: cut short: its Ogg stream stops after %2 s without its "
                                            "last page, so how long it was is not known; what is there is analysed")
                                 .arg(path, seconds(there)));
    // The share is taken of the samples read: in 16000 samples, 160 at full scale pass and 161
    // give the warning.
    if (file.SamplesRead() > 0 && double(file.FullScaleSamples()) > MostClippedShare * double(file.SamplesRead()))
        result.Report.append(
            QStringLiteral("%1: warning: %2 % of the samples are at full scale: levels above 2 kHz "
                           "are not to be trusted")
                .arg(path)
                .arg(std::lround(100.0 * double(file.FullScaleSamples()) / double(file.SamplesRead()))));
    if (pitch) {
        // May read the whole recording a second time; its progress runs from 0.5 to 1, after the
        // half the first reading took.
        result.Pitch = pitch->Finish([&](double fraction) {
            if (showProgress)
                progress.Show(0.5 + fraction / 2);
        });
        // RangeText is set by Finish, so it can only be asked for after it.
        result.Report.append(QStringLiteral("%1: pitch looked for in %2").arg(path, pitch->RangeText()));
    }
    std::vector<double> voicedPitch;
    // An unvoiced frame has 0 Hz and is left out here, while the count of frames given to Measure
    // below includes it.
    std::copy_if(result.Pitch.Hertz.begin(), result.Pitch.Hertz.end(), std::back_inserter(voicedPitch),
                 [](double hertz) { return hertz > 0; });
    // Without a pitch analysis the list is empty too, which says nothing about the voice.
    if (pitch && voicedPitch.empty())
        result.Report.append(QStringLiteral("no voice found in %1").arg(path));
    if (measure) {
        if (!pieces.Whole())
            result.Report.append(QStringLiteral("%1: %2").arg(path, pieces.Text(result.Seconds)));
        // Makes the Values that the lines below add to, so it has to come before them.
        result.Measures = TVoiceMeasures::Measure(PowerOf(voiceAverage ? *voiceAverage : average, bandPoints),
                                                  file.SampleRate() / 2.0, voicedPitch,
                                                  static_cast<long long>(result.Pitch.Hertz.size()));
        auto& values = result.Measures->Values;
        const TPieceMeasures::TResult frames = frameMeasures->Finish();
        values[TVoiceMeasures::Cpps] = frames.CppsDb;
        values[TVoiceMeasures::Hnr] = frames.HnrDb;
        // Opens the recording once more where it can be read again. Both values stay empty for a
        // pipe or for a contour without frames or floor.
        const TPulseInput::TResult perturbation = pulses->Finish(path, options, result.Pitch, pieces);
        values[TVoiceMeasures::JitterLocal] = perturbation.JitterPct;
        values[TVoiceMeasures::ShimmerLocal] = perturbation.ShimmerPct;
        const TVibrato vibrato = TVibrato::Of(result.Pitch);
        values[TVoiceMeasures::VibratoRate] = vibrato.RateHz;
        values[TVoiceMeasures::VibratoExtent] = vibrato.ExtentCents;
    }
    return result;
}
