#pragma once

#include "Wykres/ChartAxes.h"
#include "Wykres/ChartRanges.h"
#include "Wykres/ChartSettings.h"
#include "canvas/Canvas.h"

#include <QFont>
#include <QLocale>
#include <QSize>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// A double compared by its bits: 0 and -0 are written differently, and a
// NaN draws the same as itself.
class TExactDouble
{
public:
    // Implicit: it stands for the double it holds.
    TExactDouble(double value = 0)
        : FBits(std::bit_cast<std::uint64_t>(value))
    {
    }
    bool operator==(const TExactDouble&) const = default;

private:
    std::uint64_t FBits;
};

// A trace's ranges compared by their bits.
struct TExactRanges
{
    TExactDouble MinX, MaxX, MinY, MaxY;
    bool operator==(const TExactRanges&) const = default;
};
TExactRanges ExactRanges(const TRanges& ranges);

// Everything a chart's redraw draws from but the traces' points: its
// settings whole, the ranges it keeps, its size and the locale. Equal keys
// and equal points draw the same picture.
struct TRedrawKey
{
    TChartSettings Settings;
    TChartProperties Properties;
    // A trace drawn from its points gets its ranges from them, so only one
    // not drawn from them keeps ranges that count; the others are zero.
    TExactRanges KeptRanges1, KeptRanges2;
    QSize Size;
    // The canvas's font and metrics belong to the picture: a new picture
    // comes with a new canvas.
    QLocale Locale; // the labels' decimal separator
    bool operator==(const TRedrawKey&) const = default;
};

// What a redraw leaves in the chart's fields besides the picture.
struct TRedrawResult
{
    TChartRanges Ranges;
    TPlotArea Area;
};

// The points of the chart's four arrays, where they stand.
struct TTracePoints
{
    const std::vector<double>& Wykr1X;
    const std::vector<double>& Wykr1Y;
    const std::vector<double>& Wykr2X;
    const std::vector<double>& Wykr2Y;
};

// What the chart keeps between redraws, and the rule of each keeping:
//  - the last redraw that drew: its key, its points and what it left. A
//    redraw with an equal key and points into the picture that one left
//    untouched (the picture's cache key is unchanged, it has the control's
//    size) draws nothing and only puts back what it left. Any write into
//    the picture changes its cache key, so a drag text or a new picture
//    after a resize makes the next redraw draw.
//  - the last background (Clear and the axes) with what it was drawn from:
//    the redraw's key, trace 1's ranges and the canvas's font, and the
//    drawing they gave. A background with an equal key, or an equal
//    drawing, is copied back from the canvas snapshot instead of painted;
//    only one of the control's size is kept, as Clear leaves the rest of a
//    larger picture as it was.
// Window thread only.
class TRedrawCache
{
public:
    // The result of the last redraw that drew, when the next one with
    // this key and these points into `picture` would draw the same again.
    const TRedrawResult* Repeated(const TRedrawKey& key, const TTracePoints& points, const QImage& picture,
                                  QSize size) const;
    // Notes a redraw that drew; the points are assigned into the kept
    // vectors, so a redraw allocates nothing.
    void NoteDrawn(const TRedrawKey& key, const TTracePoints& points, const TRedrawResult& result,
                   const QImage& picture);

    // What the background is drawn from.
    struct TBackgroundKey
    {
        TRedrawKey Redraw;
        TExactRanges Ranges; // trace 1's, which the axes show
        QFont Font;
        bool operator==(const TBackgroundKey&) const = default;
    };
    // Puts the background for `key` into the canvas: copied back from the
    // kept one when that was drawn from an equal key, or when the drawing
    // `drawingOf()` works out equals the kept one's (which is then noted as
    // drawn from this key too); otherwise `paint` paints that drawing, and
    // one of the control's size (`ownSize`) is kept. Returns the plot area
    // of the layout put in.
    template <class TDrawingOf, class TPaint>
    TPlotArea PaintBackground(TCanvas& canvas, const TBackgroundKey& key, bool ownSize, const TDrawingOf& drawingOf,
                              const TPaint& paint)
    {
        if (const TAxesLayout* kept = restoreAxes(canvas, key, ownSize))
            return kept->Area;
        TAxesDrawing drawing = drawingOf();
        const TPlotArea area = drawing.Layout.Area;
        if (!restoreAxes(canvas, drawing, key, ownSize)) {
            paint(drawing);
            if (ownSize)
                keepAxes(canvas, std::move(drawing), key);
        }
        return area;
    }

private:
    const TAxesLayout* restoreAxes(TCanvas& canvas, const TBackgroundKey& key, bool ownSize);
    bool restoreAxes(TCanvas& canvas, const TAxesDrawing& drawing, const TBackgroundKey& key, bool ownSize);
    void keepAxes(TCanvas& canvas, TAxesDrawing drawing, const TBackgroundKey& key);

    struct TLastRedraw
    {
        TRedrawKey Key;
        std::array<std::vector<double>, 4> Points; // Wykr1X, Wykr1Y, Wykr2X, Wykr2Y
        TRedrawResult Result;
        qint64 PictureKey;
    };
    struct TKeptAxes
    {
        TBackgroundKey Key;
        TAxesDrawing Drawing;
        TCanvasSnapshot Picture;
    };
    std::optional<TLastRedraw> FLastRedraw;
    std::optional<TKeptAxes> FKeptAxes;
};
