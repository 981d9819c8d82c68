/*
 * Turns a power spectrum and a list of voiced pitches into optional figures, and those into text.
 * Measure compares pairs of frequency bands through Difference and reads the pitch figures from a
 * sorted copy through Quantile; a figure that cannot be had is left unset. Text then looks up the
 * value and its row of Info by one shared index and yields an empty string for an unset value. The
 * pitch note is held in hertz and becomes a note name only in Text.
 */
#include "VoiceAnalysis/VoiceMeasures.h"

#include "Spectrum/SpectrumAnalysis.h"
#include "base/Nearest.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PercentileLow = 0.05;
constexpr double PercentileHigh = 0.95;

struct TBand
{
    double LowHz;
    double HighHz;
};

// A point reaches this far to each side of its centre.
constexpr double HalfPoint = SpectrumAnalysis::HertzPerPoint / 2;

// Whether the recording holds all of `band`.
bool Measurable(double nyquistHz, TBand band)
{
    // A band that is cut off is refused rather than measured in part: with a Nyquist frequency of
    // 4000 Hz, 2 to 4 kHz still counts but 1 to 5 kHz does not.
    return band.HighHz <= nyquistHz;
}

// The mean power density over `band`: each point stands for the 15.625 Hz
// around it, and counts by the share of that which lies in the band, so a
// harmonic on a band's edge is split as the spectrum splits it.
double MeanPower(const std::vector<double>& power, TBand band)
{
    double sum = 0;
    for (std::size_t k = 0; k < power.size(); ++k) {
        const double centre = double(k) * SpectrumAnalysis::HertzPerPoint;
        // The overlap is zero or negative when the point lies outside the band. The point at 1000
        // Hz covers 992.1875 to 1007.8125 Hz, so half of it goes to a band ending at 1000 Hz and
        // half to one starting there.
        const double overlap = std::min(centre + HalfPoint, band.HighHz) - std::max(centre - HalfPoint, band.LowHz);
        if (overlap > 0)
            sum += power[k] * overlap / SpectrumAnalysis::HertzPerPoint;
    }
    // The divisor is the band's width in points, which need not be whole: 50 to 1000 Hz is 60.8
    // points. Dividing by it lets bands of unequal width be compared.
    return sum / ((band.HighHz - band.LowHz) / SpectrumAnalysis::HertzPerPoint);
}

// The highest power among the points within `band`.
double HighestPower(const std::vector<double>& power, TBand band)
{
    double highest = 0;
    for (std::size_t k = 0; k < power.size(); ++k) {
        const double hertz = double(k) * SpectrumAnalysis::HertzPerPoint;
        // Both edges are included, so a point at exactly 2000 Hz competes in both Hammarberg
        // bands.
        if (hertz >= band.LowHz && hertz <= band.HighHz)
            highest = std::max(highest, power[k]);
    }
    return highest;
}

double Decibels(double power)
{
    return 10 * std::log10(power);
}

// The level of `upper` minus that of `lower` in dB, by the mean power or the
// highest point of each; empty when a band is not measurable or silent.
std::optional<double> Difference(const std::vector<double>& power, double nyquistHz, TBand upper, TBand lower,
                                 bool highest)
{
    if (power.empty() || !Measurable(nyquistHz, upper) || !Measurable(nyquistHz, lower))
        return std::nullopt;
    const double upperLevel = highest ? HighestPower(power, upper) : MeanPower(power, upper);
    const double lowerLevel = highest ? HighestPower(power, lower) : MeanPower(power, lower);
    // A level of 0 would have an infinite logarithm. Written as a negation, the test also turns
    // away a NaN.
    if (!(upperLevel > 0 && lowerLevel > 0))
        return std::nullopt;
    return Decibels(upperLevel) - Decibels(lowerLevel);
}

} // namespace

// The rows must keep the order of the indexes into Values, because Text takes the value and its
// decimals by the same index. Measure does not write the rows from cpps_db on.
const std::array<TVoiceMeasures::TInfo, TVoiceMeasures::Count> TVoiceMeasures::Info = {{
    {"alpha_ratio_db", "alpha ratio (dB)", 2,
     "Energy from 1 to 5 kHz against 50 Hz to 1 kHz: higher in a brighter, more pressed voice."},
    {"hammarberg_index_db", "Hammarberg index (dB)", 2,
     "The strongest level below 2 kHz minus the strongest from 2 to 5 kHz: lower in a brighter voice."},
    {"energy_ratio_2_4k_db", "energy 2-4 kHz vs 0-2 kHz (dB)", 2,
     "Energy from 2 to 4 kHz against 0 to 2 kHz: where a singer's formant adds ring."},
    {"ltas_slope_db", "LTAS slope (dB)", 2,
     "Energy from 1 to 4 kHz against 0 to 1 kHz: how steeply the spectrum falls."},
    {"f0_median_hz", "pitch median (Hz)", 2, "The middle of the voice's pitch."},
    {"f0_p5_hz", "pitch 5th percentile (Hz)", 2, "The pitch only 5 in 100 voiced moments go below."},
    {"f0_p95_hz", "pitch 95th percentile (Hz)", 2, "The pitch only 5 in 100 voiced moments go above."},
    {"f0_median_note", "pitch median (note)", 0, "The median as the nearest note, with the cents from it."},
    {"voiced_fraction", "voiced fraction", 3, "The share of the recording where a voice sounds."},
    {"cpps_db", "CPPS (dB)", 2,
     "How far the voice's harmonics stand out of the noise in the cepstrum: lower in a breathy or hoarse voice."},
    {"hnr_db", "harmonics-to-noise ratio (dB)", 2,
     "The energy of the periodic part of the voice against its noise: lower in a breathy or hoarse voice."},
    {"jitter_local_pct", "jitter, local (%)", 3,
     "How much each period's length differs from the next one's: higher in a rough or unsteady voice."},
    {"shimmer_local_pct", "shimmer, local (%)", 3,
     "How much each period's loudness differs from the next one's: higher in a rough or breathy voice."},
    {"vibrato_rate_hz", "vibrato rate (Hz)", 2, "How many times a second the pitch of a held note swings up and down."},
    {"vibrato_extent_cents", "vibrato extent (cents)", 1,
     "How far the pitch of a held note swings each side of its middle, in hundredths of a semitone."},
}};

TVoiceMeasures TVoiceMeasures::Measure(const std::vector<double>& power, double nyquistHz,
                                       const std::vector<double>& voicedPitch, long long frames)
{
    TVoiceMeasures measures;
    auto& v = measures.Values;
    // The result is the first band's level minus the second's, so it is negative where the lower
    // band is stronger. The mean is per point, so the 1 to 5 kHz band gains nothing from being
    // wider.
    v[AlphaRatio] = Difference(power, nyquistHz, {1000, 5000}, {50, 1000}, false);
    // The Hammarberg index is the lower band against the upper.
    v[Hammarberg] = Difference(power, nyquistHz, {0, 2000}, {2000, 5000}, true);
    v[EnergyRatio] = Difference(power, nyquistHz, {2000, 4000}, {0, 2000}, false);
    v[Slope] = Difference(power, nyquistHz, {1000, 4000}, {0, 1000}, false);
    // Without frames there is no share to give, and the division by zero is avoided.
    if (frames > 0)
        v[VoicedFraction] = double(voicedPitch.size()) / double(frames);
    if (!voicedPitch.empty()) {
        // Quantile needs ascending values, while the caller's list is const, so a copy is sorted.
        std::vector<double> sorted = voicedPitch;
        std::sort(sorted.begin(), sorted.end());
        v[PitchMedian] = Quantile(sorted, 0.5);
        v[PitchLow] = Quantile(sorted, PercentileLow);
        v[PitchHigh] = Quantile(sorted, PercentileHigh);
        v[PitchNote] = v[PitchMedian];
    }
    return measures;
}

QString TVoiceMeasures::Text(int index) const
{
    const std::optional<double>& value = Values[std::size_t(index)];
    if (!value)
        return {};
    // The note row is caught before its Decimals are used, since its value is a frequency to be
    // named.
    if (index == PitchNote)
        return NoteName(*value);
    return QString::number(*value, 'f', Info[std::size_t(index)].Decimals);
}

QString NoteName(double hertz)
{
    // 440 Hz is note 69 and a semitone is 1. For 450 Hz this gives 69.39, so note 69 with 39 cents
    // over: A4+39.
    const double semitones = 69 + 12 * std::log2(hertz / 440);
    const int note = Nearest(semitones);
    const int cents = Nearest((semitones - note) * 100);
    // The sign is written separately from the absolute value so that zero and positive cents also
    // carry one.
    return QStringLiteral("%1%2%3")
        .arg(NoteOf(note))
        .arg(cents < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(std::abs(cents));
}

QString NoteOf(int midiNote)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The note must not be negative, as its remainder indexes the names. Note 69 gives remainder
    // 9, A, and octave 69 / 12 - 1 = 4.
    return QStringLiteral("%1%2").arg(QLatin1String(names[midiNote % 12])).arg(midiNote / 12 - 1);
}

// The values must be in ascending order and at least one, since both ends are read without a
// check.
double Quantile(const std::vector<double>& sorted, double fraction)
{
    // Halfway rule: the i-th of n values stands at (i - 0.5) / n.
    const double place = fraction * double(sorted.size()) + 0.5;
    // Places count from 1. The median of four values is at 2.5, midway between the second and
    // third; of five values, 0.05 is at 0.75 and gives the first, 0.95 at 5.25 the last.
    const auto left = static_cast<long long>(std::floor(place));
    if (left < 1)
        return sorted.front();
    if (left >= static_cast<long long>(sorted.size()))
        return sorted.back();
    const double below = sorted[std::size_t(left - 1)], above = sorted[std::size_t(left)];
    return below + (place - double(left)) * (above - below);
}
