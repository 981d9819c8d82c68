/*
 * Maps seconds linearly to x and pitch to y on a scale where each semitone takes the same height,
 * with inverses for both, and places the note lines and time ticks. The constructor keeps both
 * spans above zero, which the divisions in X and Y rely on.
 */
#include "Ltas/PitchLayout.h"

#include "VoiceAnalysis/PitchContour.h"
#include "VoiceAnalysis/VoiceMeasures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int Octave = 12; // semitones
constexpr int ANote = 9;   // semitones above C
constexpr int ENote = 4;

double NoteOfHertz(double hertz)
{
    // Each doubling of the frequency adds 12 to the note number, counted from 69 at 440 Hz: 220 Hz
    // gives 57, 880 Hz gives 81.
    return 69 + Octave * std::log2(hertz / 440);
}

} // namespace

TPitchLayout::TPitchLayout(QRectF plot, int lowNote, int highNote, double firstSeconds, double lastSeconds)
    : FPlot(plot)
    , FLowNote(lowNote)
    , FHighNote(std::max(highNote, lowNote + 1))
    , FFirstSeconds(firstSeconds)
    , FLastSeconds(lastSeconds > firstSeconds ? lastSeconds : firstSeconds + 1)
{
}

std::pair<int, int> TPitchLayout::NoteRangeFor(const std::vector<const TPitchContour*>& contours)
{
    int low = LowestNote, high = HighestNote;
    for (const TPitchContour* contour : contours)
        for (double hertz : contour->Hertz) {
            // Unvoiced frames must not get through: log2 of 0 is minus infinity, which the loop
            // below could never step down to.
            if (hertz <= 0)
                continue;
            const double note = NoteOfHertz(hertz);
            while (note < low)
                low -= Octave;
            while (note > high)
                high += Octave;
        }
    return {low, high};
}

std::pair<double, double> TPitchLayout::SecondsOf(const TPitchContour& contour)
{
    if (contour.Hertz.empty())
        return {contour.FirstSeconds, contour.FirstSeconds};
    return {contour.FirstSeconds, contour.SecondsOf(contour.Hertz.size() - 1)};
}

double TPitchLayout::HertzOfNote(double midiNote)
{
    return 440 * std::exp2((midiNote - 69) / Octave);
}

double TPitchLayout::X(double seconds) const
{
    return FPlot.left() + (seconds - FFirstSeconds) / (FLastSeconds - FFirstSeconds) * FPlot.width();
}

double TPitchLayout::SecondsAt(double x) const
{
    return FFirstSeconds + (x - FPlot.left()) / FPlot.width() * (FLastSeconds - FFirstSeconds);
}

double TPitchLayout::Y(double hertz) const
{
    return FPlot.bottom() - (NoteOfHertz(hertz) - FLowNote) / (FHighNote - FLowNote) * FPlot.height();
}

double TPitchLayout::HertzAt(double y) const
{
    return HertzOfNote(FLowNote + (FPlot.bottom() - y) / FPlot.height() * (FHighNote - FLowNote));
}

std::vector<TPitchLayout::TMark> TPitchLayout::Marks() const
{
    std::vector<TMark> marks;
    for (int note = FLowNote; note <= FHighNote; ++note) {
        const int step = note % Octave;
        if (step == 0 || step == ENote || step == ANote)
            marks.push_back({HertzOfNote(note), NoteOf(note), step == 0});
    }
    return marks;
}

std::vector<double> TPitchLayout::TimeTicks(int most) const
{
    static constexpr std::array<double, 15> steps = {0.1, 0.2, 0.5, 1,   2,   5,    10,  15,
                                                     30,  60,  120, 300, 600, 1800, 3600}; // s
    const double span = FLastSeconds - FFirstSeconds;
    double step = steps.back();
    // Takes the finest step that cuts the span into at most `most` intervals: for 10 s and 6, 1 s
    // gives 10 and 2 s gives 5, so 2 s is taken.
    for (double candidate : steps)
        if (span / candidate <= most) {
            step = candidate;
            break;
        }
    std::vector<double> ticks;
    // The 1e-9 absorbs rounding in the added steps: 0.1 taken three times sums to just over 0.3,
    // and a tick due at an end of 0.3 would be lost.
    for (double t = std::ceil(FFirstSeconds / step - 1e-9) * step; t <= FLastSeconds + 1e-9; t += step)
        ticks.push_back(t);
    return ticks;
}
