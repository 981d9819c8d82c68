#pragma once

// The parameters of Praat's Sound: To Pitch (ac) and (cc), under Praat's
// names and with its defaults, and those of To Harmonicity (cc), which is
// the cross-correlation pitch analysis with other settings.
struct TPitchSettings
{
    enum class TMethod {
        Autocorrelation,  // Praat's "ac": a Hann window (Gaussian when very accurate)
        CrossCorrelation, // Praat's "cc": the forward cross-correlation of two stretches
    };

    TMethod Method = TMethod::Autocorrelation;
    double TimeStepSeconds = 0; // 0: a quarter of the window, PeriodsPerWindow / FloorHz / 4
    double FloorHz = 75;
    double CeilingHz = 600;      // clipped to the Nyquist frequency
    double PeriodsPerWindow = 3; // of the floor's period; Praat's cc uses 1
    int MaxCandidates = 15;      // raised to CeilingHz / FloorHz where that is more
    bool VeryAccurate = false;   // ac: a Gaussian window twice as long; both: sinc over 700 lags
    // Praat searches each candidate's lag on the interpolated correlation;
    // without, the parabola's lag and first strength stand (a first look
    // that needs only quartiles, at a third of the cost).
    bool Refine = true;
    double SilenceThreshold = 0.03;   // of the recording's peak
    double VoicingThreshold = 0.45;   // correlation
    double OctaveCost = 0.01;         // per octave, favouring high candidates
    double OctaveJumpCost = 0.35;     // per octave between frames, at a 10 ms step
    double VoicedUnvoicedCost = 0.14; // per change, at a 10 ms step

    static TPitchSettings Autocorrelation(double floorHz, double ceilingHz)
    {
        TPitchSettings settings;
        settings.FloorHz = floorHz;
        settings.CeilingHz = ceilingHz;
        return settings;
    }
    static TPitchSettings CrossCorrelation(double floorHz, double ceilingHz)
    {
        TPitchSettings settings = Autocorrelation(floorHz, ceilingHz);
        settings.Method = TMethod::CrossCorrelation;
        settings.PeriodsPerWindow = 1;
        return settings;
    }
    // Praat's To Harmonicity (cc): the very accurate cross-correlation with
    // no voicing threshold and no path costs, up to the Nyquist frequency
    // (a ceiling above it is clipped); the chosen candidate's strength r of
    // each frame gives its harmonics-to-noise ratio, 10 log10 (r / (1 - r)).
    static TPitchSettings Harmonicity(double timeStepSeconds, double floorHz, double silenceThreshold,
                                      double periodsPerWindow)
    {
        TPitchSettings settings = CrossCorrelation(floorHz, 1e12);
        settings.TimeStepSeconds = timeStepSeconds;
        settings.SilenceThreshold = silenceThreshold;
        settings.PeriodsPerWindow = periodsPerWindow;
        settings.VeryAccurate = true;
        settings.VoicingThreshold = 0;
        settings.OctaveCost = 0;
        settings.OctaveJumpCost = 0;
        settings.VoicedUnvoicedCost = 0;
        return settings;
    }

    double StepSeconds() const { return TimeStepSeconds > 0 ? TimeStepSeconds : PeriodsPerWindow / FloorHz / 4; }
};
