#pragma once

#include <QString>

#include <functional>
#include <utility>
#include <vector>

// Writes a test sound with libsndfile: `seconds` of `channels` channels at
// `rate`, sample value signal(t, channel) in 16-bit units (t in seconds),
// in libsndfile `format` (SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...). Fails the
// test when the file cannot be written.
using TSignal = std::function<double(double t, int channel)>;
void WriteSound(const QString& path, int format, int rate, int channels, double seconds, const TSignal& signal);

// A voice-like buzz at `t` seconds: `count` harmonics of f0 (Hz), the h-th of
// amplitude `amplitude` / h (falling 6 dB an octave), in 16-bit units.
double Harmonics(double f0, double t, int count = 12, double amplitude = 3000);
// A voice-like tone: `hertz` and its harmonics below 5 kHz, falling 6 dB an
// octave from 6000 (16-bit units), in phase at t = 0.
double HarmonicVoice(double hertz, double t);
// A two-pole resonator at `hertz` of `bandwidth` over `samples`, unity gain
// at 0 Hz.
void Resonate(std::vector<double>& samples, int rate, double hertz, double bandwidth);
// A vowel: harmonics of f0(t) falling 12 dB an octave, a little breath
// noise (`breath`: its standard deviation against a harmonic's unit), through
// a cascade of formant resonators (hertz, bandwidth), faded in and out over
// 50 ms, its peak at a quarter of full scale.
using TFormants = std::vector<std::pair<double, double>>;
std::vector<double> Vowel(int rate, double seconds, const std::function<double(double)>& f0, const TFormants& formants,
                          double breath = 0.003);
// Writes 16-bit mono samples as a WAV file.
void WriteSamples(const QString& path, int rate, const std::vector<double>& samples);
// A take as users bring it, for the command in `path`, and the voice alone
// for a peer in `peerPath`: the samples with a recorder's offset of
// `offset` (16-bit units), and without.
void WriteWithOffset(const QString& path, const QString& peerPath, int rate, const std::vector<double>& samples,
                     double offset);
// The same, a recording stopped in the middle of a write: the file cut
// after `kept` samples and half of the next, its header announcing them all;
// the peer gets the `kept` samples as a whole file.
void WriteCutShort(const QString& path, const QString& peerPath, int rate, const std::vector<double>& samples,
                   std::size_t kept);
// The vowel /a/, and sung with the singer's formant: F3 and F4 drawn together
// near 3 kHz.
extern const TFormants VowelA;
extern const TFormants SungA;
// Vibrato: half a semitone up and down, 5.5 times a second.
double Vibrato(double hertz, double t);

// The command's two averages: the tapered window's, its default, and the live
// chart's.
enum class TAverageMethod {
    Voice,
    Chart,
};

// The long-term average (average power) of the whole file at `points` chart
// points, every block counted (gate 0).
std::vector<double> WholeFileAverage(const QString& path, int points, TAverageMethod method = TAverageMethod::Voice);
