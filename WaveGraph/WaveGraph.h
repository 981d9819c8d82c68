#pragma once

#include "WaveGraph/RiffHeader.h"
#include "canvas/AxisMap.h"
#include "canvas/Colors.h"
#include "canvas/Image.h"
#include "canvas/PlotFrame.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

class TByteFile;

// The waveform view. It reads a one-channel 8- or 16-bit WAV file into
// memory and draws VisibleCount consecutive samples of it, from FirstSample
// on, as a polyline inside a frame, with a time axis in milliseconds below.
// Writing a field or property never repaints: the owner calls Redraw.
// Window thread only.
class TWaveGraph : public TImage
{
    Q_OBJECT
    Q_PROPERTY(double Przesuniecie READ Przesuniecie WRITE SetPrzesuniecie)
    Q_PROPERTY(double Zoom READ Zoom WRITE SetZoom)

public:
    explicit TWaveGraph(QWidget* owner = nullptr);

    // Distances from the control's edges to the plot area, in pixels; set
    // by DrawAxes on every redraw.
    int LeftMargin = 0;
    int BottomMargin = 0;
    int RightMargin = 0;
    int TopMargin = 0;
    // Sample values drawn on the bottom and top edges of the plot area.
    // Equal values mean there is nothing to draw: a flat line is shown.
    std::int32_t MinY = 0;
    std::int32_t MaxY = 0;

    // Scroll offset: the first shown sample as a fraction of SampleCount.
    // Writing v sets FirstSample to nearest(SampleCount * v), unbounded.
    double Przesuniecie() const { return FPrzesuniecie; }
    void SetPrzesuniecie(double value);
    // Magnification: the plot width spans nearest(512 / zoom) samples, and
    // FirstSample is pulled back to the last full window. A zoom that is not
    // a positive finite number is ignored: the write changes nothing.
    double Zoom() const { return FZoom; }
    void SetZoom(double value);

private:
    double FPrzesuniecie = 0.0;
    double FZoom = 1.0;

public:
    QColor WaveColor = NamedColor::Lime;
    // Number of equal parts of the time axis.
    int DivisionsX = 8;
    // Number of samples of the loaded wave, as computed from its header.
    std::int32_t SampleCount = 512;
    // Number of samples across the plot width.
    std::int32_t VisibleCount = 512;
    // Index in Samples of the first shown sample; may point outside Samples,
    // in which case only the samples that exist are drawn.
    std::int32_t FirstSample = 0;
    // The first 44 bytes of the file last read.
    TRiffHeader RiffHeader;
    // Milliseconds per sample.
    double TimeStep = 1000.0 / 11025;
    // Unit label of the time axis.
    QString UnitX = QStringLiteral("[ms]");
    // The loaded samples in file order.
    std::vector<std::int32_t> Samples;

    // Rebuilds the whole picture from the fields: Clear, DrawAxes, the wave.
    void Redraw();
    // Discards the picture and starts a black one of the control's size.
    void Clear();
    // Computes the margins and draws the time axis, the zero line, the frame
    // and the unit label.
    void DrawAxes();

    // Reads the named file's header and samples. Returns false, after a
    // modal error box, when the file has more than one channel; true
    // otherwise (a bit depth other than 8 or 16 loads nothing). File errors
    // raise TError and leave the fields as far as the load got; the view's
    // window (FirstSample, VisibleCount, Zoom, Przesuniecie) is never moved.
    bool LoadFromFile(const QString& FileName);
    // Reads the named file's header into RiffHeader, sets TimeStep from its
    // sample rate and returns its sample count (1 for a file that yields no
    // samples). Raises TError when the file cannot be read or its rate is 0.
    std::int32_t CountSamples(const QString& FileName);

private:
    TPlotArea plotArea() const;
    // Sample values MinY..MaxY onto the plot area's rows, from its bottom.
    TAxisMap rowMap(const TPlotArea& area) const;
    void drawWave(const TPlotArea& area);
    void readHeader(TByteFile& file);
    std::int32_t countFromHeader();
    void readSamples(TByteFile& file, int bytesPerSample);
};
