/*
 * Builds a sustained vowel whose jitter, shimmer and noise level are set by numbers.
 * SustainedVowel places one band-limited pulse per period with AddImpulse, shapes the train into a
 * glottal source, adds noise scaled against its RMS, and then runs both through the formants. All
 * random draws come from one seeded generator, so the order of the draws is part of the result.
 */
#include "Ltas/tests/VowelFixture.h"

#include "Ltas/tests/SoundFixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <utility>

namespace {

constexpr int SincHalfLength = 24; // samples each side of a pulse
constexpr double PeakShare = 8192; // a quarter of 16-bit full scale

// Adds a band-limited impulse at `at` samples (a Blackman-windowed sinc
// cut below the Nyquist frequency).
void AddImpulse(std::vector<double>& samples, double at, double amplitude)
{
    const auto centre = static_cast<long long>(std::floor(at));
    // The range covers the window's whole support: for a pulse at 100.25 it runs from 76 to 125,
    // with x from -24.25 to 24.75, and the window reaches zero at 25 either way.
    for (long long i = centre - SincHalfLength; i <= centre + SincHalfLength + 1; ++i) {
        if (i < 0 || i >= static_cast<long long>(samples.size()))
            continue;
        const double x = double(i) - at;
        const double cutoff = 0.9; // of the Nyquist frequency
        // At x = 0 the quotient would be 0 / 0; its limit is the cutoff itself.
        const double sinc = x == 0 ? cutoff : std::sin(std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
        const double w = (x + SincHalfLength + 1) / (2.0 * SincHalfLength + 2);
        const double window = w <= 0 || w >= 1
            ? 0
            : 0.42 - 0.5 * std::cos(2 * std::numbers::pi * w) + 0.08 * std::cos(4 * std::numbers::pi * w);
        samples[std::size_t(i)] += amplitude * sinc * window;
    }
}

double Rms(const std::vector<double>& samples)
{
    double sum = 0;
    for (double sample : samples)
        sum += sample * sample;
    return std::sqrt(sum / double(samples.size()));
}

} // namespace

std::vector<double> SustainedVowel(const TSyntheticVowel& vowel)
{
    std::mt19937 random(vowel.Seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    // Independent normal deviations of spread s differ between neighbours by
    // 2 s / sqrt(pi) on average.
    const double spread = std::sqrt(std::numbers::pi) / 2 / 100;
    const auto length = static_cast<std::size_t>(vowel.Seconds * vowel.Rate);
    std::vector<double> voice(length, 0.0);
    for (double t = 0.005; t < vowel.Seconds;) {
        const double cents = vowel.VibratoCents * std::sin(2 * std::numbers::pi * vowel.VibratoHz * t);
        const double period = 1 / (vowel.PitchHz * std::pow(2.0, cents / 1200));
        // Both draws are made even at zero shimmer or jitter, so changing one setting leaves the
        // other's random sequence as it was.
        const double amplitude = 1 + vowel.ShimmerPct * spread * normal(random);
        AddImpulse(voice, t * vowel.Rate, amplitude);
        t += period * (1 + vowel.JitterPct * spread * normal(random));
    }
    // The glottal source's fall of 12 dB an octave: two poles at 100 Hz.
    Resonate(voice, vowel.Rate, 0, 2 * 100);
    std::vector<double> noise(length);
    for (double& sample : noise)
        sample = normal(random);
    // The level is set before the formants, which then shape voice and noise alike. A NoiseDb of
    // 60 gives a factor of 0.001.
    const double noiseScale = Rms(voice) / Rms(noise) * std::pow(10.0, -vowel.NoiseDb / 20);
    std::vector<double> samples(length);
    for (std::size_t i = 0; i < length; ++i)
        samples[i] = voice[i] + noiseScale * noise[i];
    for (const auto& [hertz, bandwidth] : VowelA)
        Resonate(samples, vowel.Rate, hertz, bandwidth);
    const auto fade = static_cast<std::size_t>(0.05 * vowel.Rate);
    for (std::size_t i = 0; i < fade; ++i) {
        samples[i] *= double(i) / double(fade);
        samples[length - 1 - i] *= double(i) / double(fade);
    }
    double peak = 0;
    for (double sample : samples)
        peak = std::max(peak, std::abs(sample));
    for (double& sample : samples)
        sample *= PeakShare / peak;
    return samples;
}
