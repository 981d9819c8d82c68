#pragma once

#include "Ltas/SpectrumLayout.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

class QPainter;

// One trace of the decibel picture: a recording's average spectrum.
struct TSpectrumTrace
{
    QString Name;                  // the file's name, shortened at its start where it does not fit
    std::vector<double> Amplitude; // root of the average power per 15.625 Hz point from 0 Hz on
    std::size_t BandPoints = 0;    // the points within the recording's band; nothing is drawn above
    double VoiceSeconds = 0;       // how much of the recording is voiced
};

// The long-term average spectrum as a voice scientist reads it, on white
// for screen and paper: levels in dB below the loudest band of either
// trace, with a labelled line every 10 dB over 60 dB, so the two traces'
// levels compare; frequency in Hz; a legend with each file's name and its
// seconds of voice above the plot. Window thread (fonts).
class TSpectrumPicture
{
public:
    static const QColor Background;
    static const QColor Grid;
    static const QColor Text;
    // The recording's trace, then the template's.
    static const QColor TraceColours[2];

    // The pictures' and the report's font, `pixels` high, set without
    // ligatures, so that a name reads and copies out of a PDF as it is.
    static QFont FontOf(double pixels, bool bold = false);
    // The legend's words for `trace` after its name, its Amplitude holding
    // the points shown: ": 9.8 s of voice, no level above 3906 Hz".
    static QString LegendSuffix(const TSpectrumTrace& trace);
    // The layout of a picture of `size` of `traces` up to `shownTopHz`.
    static TSpectrumLayout LayoutFor(QSizeF size, const std::vector<TSpectrumTrace>& traces, double shownTopHz);
    // The loudest band's amplitude within every trace's band; 0 when none.
    static double LoudestAmplitude(const std::vector<TSpectrumTrace>& traces);

    // Paints `traces` (one or two) by `layout` into the painter's area
    // from (0, 0) of the layout's size.
    static void Paint(QPainter& painter, const TSpectrumLayout& layout, const std::vector<TSpectrumTrace>& traces);
    // The picture of `traces` up to `shownTopHz` at `size`.
    static QImage Draw(const std::vector<TSpectrumTrace>& traces, double shownTopHz, QSize size);
};
