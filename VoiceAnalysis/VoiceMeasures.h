#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

// The few numbers a voice teacher reads from a long-term average spectrum,
// and the pitch of the voiced frames. A measure is empty where it cannot be
// measured: its band reaches above the recording's Nyquist frequency, or no
// frame is voiced.
struct TVoiceMeasures
{
    enum TIndex {
        AlphaRatio,  // mean energy level 1 .. 5 kHz minus 50 Hz .. 1 kHz, dB
        Hammarberg,  // highest level 0 .. 2 kHz minus highest 2 .. 5 kHz, dB
        EnergyRatio, // mean energy level 2 .. 4 kHz minus 0 .. 2 kHz, dB
        Slope,       // mean energy level 1 .. 4 kHz minus 0 .. 1 kHz, dB
        PitchMedian, // Hz
        PitchLow,    // 5th percentile, Hz
        PitchHigh,   // 95th percentile, Hz
        PitchNote,   // the median's nearest note: a name, not a number
        VoicedFraction,
        Cpps,          // smoothed cepstral peak prominence, dB
        Hnr,           // harmonics-to-noise ratio over the voiced frames, dB
        JitterLocal,   // per cent
        ShimmerLocal,  // per cent
        VibratoRate,   // Hz
        VibratoExtent, // half the peak-to-peak swing, cents
        Count
    };
    // What the CSV, the table and the report say of each measure, in TIndex
    // order: a new measure is a row here, its index above and its value.
    struct TInfo
    {
        const char* Name;    // the CSV's
        const char* Label;   // for people, with its unit
        int Decimals;        // as written
        const char* Meaning; // one sentence for a student
    };
    static const std::array<TInfo, Count> Info;

    std::array<std::optional<double>, Count> Values{};

    // power: the average power of 15.625 Hz points from 0 Hz on; nyquistHz:
    // the recording's own; voicedPitch: the voiced frames' pitch in Hz, of
    // `frames` frames.
    static TVoiceMeasures Measure(const std::vector<double>& power, double nyquistHz,
                                  const std::vector<double>& voicedPitch, long long frames);
    // The measure as the CSV writes it: empty when unmeasured.
    QString Text(int index) const;
};

// The nearest note of equal temperament to `hertz` (A4 = 440 Hz) and the
// cents from it: "A3+12", "C#5-30".
QString NoteName(double hertz);
// The name of the note `midiNote` (60 = C4): "C4", "F#2".
QString NoteOf(int midiNote);

// A sorted sample's quantile (0 .. 1), linear between neighbours.
double Quantile(const std::vector<double>& sorted, double fraction);
