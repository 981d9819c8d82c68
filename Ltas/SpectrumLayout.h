#pragma once

#include <QRectF>
#include <QSizeF>

#include <vector>

// Where the decibel picture of a spectrum puts a frequency and a level: the
// plot's rectangle inside the picture (room left for the legend above, the
// level labels to the left and the frequency labels below), frequency from
// 0 Hz on the left to TopHz on the right, the level in dB below the loudest
// band of every trace from 0 dB at the top to -RangeDb at the bottom. The
// same mapping draws the picture, and tests read the picture's pixels by it.
class TSpectrumLayout
{
public:
    static constexpr double RangeDb = 60;     // dB shown below the loudest band
    static constexpr double LineStepDb = 10;  // dB between labelled lines
    static constexpr double SmallestText = 9; // pixels: text height in a small picture

    // A picture of `size` with `legendLines` lines of legend, showing 0 ..
    // topHz.
    TSpectrumLayout(QSizeF size, int legendLines, double topHz);

    // The text's height in pixels: it grows with the picture, so that a
    // larger picture does not leave the text small.
    static double TextPixelsFor(QSizeF size);

    QSizeF Size() const { return FSize; }
    QRectF Plot() const { return FPlot; }
    double TextPixels() const { return FText; }
    double LineSpacing() const { return FText * 1.35; }
    double TopHz() const { return FTopHz; }

    double X(double hertz) const;
    double HertzAt(double x) const;
    // dB re the loudest band (0 or less) to y, and back.
    double Y(double decibels) const;
    double DecibelsAt(double y) const;

    // The labelled levels: 0, -10, ... -RangeDb.
    static std::vector<double> LevelLines();
    // The labelled frequencies: every 500 Hz up to 4 kHz, every 1000 Hz
    // above.
    std::vector<double> FrequencyTicks() const;

private:
    QSizeF FSize;
    double FText;
    double FTopHz;
    QRectF FPlot;
};
