#pragma once

#include <QRectF>
#include <QString>

#include <vector>

struct TPitchContour;

// Where the picture of a pitch contour puts a time and a pitch: time from
// left to right, pitch upwards on a scale of equal-tempered semitones
// (A4 = 440 Hz) from one C to another, so that an octave is the same height
// anywhere and a note is read off its labelled line.
class TPitchLayout
{
public:
    static constexpr int LowestNote = 36;  // C2, MIDI number: a bass's low range
    static constexpr int HighestNote = 84; // C6: a soprano's top

    // A labelled line of the note scale.
    struct TMark
    {
        double Hertz;
        QString Name; // "C4"
        bool Octave;  // a C: the strong lines
    };

    // plot: the rectangle of the curves; from lowNote to highNote (MIDI
    // numbers); firstSeconds .. lastSeconds across.
    TPitchLayout(QRectF plot, int lowNote, int highNote, double firstSeconds, double lastSeconds);

    // The scale for `contours`: C2 to C6, widened by whole octaves to hold
    // every voiced frame.
    static std::pair<int, int> NoteRangeFor(const std::vector<const TPitchContour*>& contours);
    // The time of a contour's frames: from its first frame's to its last's.
    static std::pair<double, double> SecondsOf(const TPitchContour& contour);
    static double HertzOfNote(double midiNote);

    QRectF Plot() const { return FPlot; }
    double X(double seconds) const;
    double SecondsAt(double x) const;
    double Y(double hertz) const;
    double HertzAt(double y) const;

    // Every C, named, and the A and E between them.
    std::vector<TMark> Marks() const;
    // Labelled times: a round step giving at most `most` ticks.
    std::vector<double> TimeTicks(int most) const;

private:
    QRectF FPlot;
    int FLowNote;
    int FHighNote;
    double FFirstSeconds;
    double FLastSeconds;
};
