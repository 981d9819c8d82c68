#pragma once

#include <vector>

// A sustained vowel made period by period, with what a voice clinic measures
// known: each period's length and loudness drawn at random about their
// course, so that the mean difference between neighbours is the jitter and
// shimmer asked for; breath noise under the voice; a vibrato. The glottal
// pulses (a band-limited impulse at each period's start, its fraction of a
// sample kept) fall 12 dB an octave and pass through the vowel's formants.
struct TSyntheticVowel
{
    int Rate = 44100;   // Hz
    double Seconds = 2; // faded in and out over 50 ms
    double PitchHz = 220;
    double JitterPct = 0;    // mean |period difference| / mean period, per cent
    double ShimmerPct = 0;   // mean |amplitude difference| / mean amplitude, per cent
    double NoiseDb = 60;     // the voice's level above the breath noise's, dB
    double VibratoHz = 0;    // 0: a straight tone
    double VibratoCents = 0; // half the peak-to-peak swing
    unsigned Seed = 1;
};

// The vowel /a/ sung with what `vowel` holds, its peak at a quarter of full scale, in
// 16-bit sample units.
std::vector<double> SustainedVowel(const TSyntheticVowel& vowel);
