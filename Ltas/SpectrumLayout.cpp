#include "Ltas/SpectrumLayout.h"

#include <algorithm>

namespace {

constexpr double PixelsPerTextWide = 70; // picture width per pixel of text height
constexpr double PixelsPerTextHigh = 28; // picture height per pixel of text height
constexpr double LevelLabelWidth = 4.2;  // text heights: "-60 dB" and its gap
constexpr double RightMargin = 1.6;      // text heights: room for the last frequency label's half
constexpr double BelowPlot = 2.9;        // text heights: frequency labels and the axis title
constexpr double AbovePlot = 0.9;        // text heights between the legend and the plot

} // namespace

TSpectrumLayout::TSpectrumLayout(QSizeF size, int legendLines, double topHz)
    : FSize(size)
    , FText(TextPixelsFor(size))
    , FTopHz(topHz)
{
    const double left = LevelLabelWidth * FText;
    const double top = FText * 0.6 + legendLines * LineSpacing() + AbovePlot * FText;
    FPlot = QRectF(left, top, std::max(1.0, size.width() - left - RightMargin * FText),
                   std::max(1.0, size.height() - top - BelowPlot * FText));
}

double TSpectrumLayout::TextPixelsFor(QSizeF size)
{
    return std::max(SmallestText, std::min(size.width() / PixelsPerTextWide, size.height() / PixelsPerTextHigh));
}

double TSpectrumLayout::X(double hertz) const
{
    return FPlot.left() + hertz / FTopHz * FPlot.width();
}

double TSpectrumLayout::HertzAt(double x) const
{
    return (x - FPlot.left()) / FPlot.width() * FTopHz;
}

double TSpectrumLayout::Y(double decibels) const
{
    return FPlot.top() - decibels / RangeDb * FPlot.height();
}

double TSpectrumLayout::DecibelsAt(double y) const
{
    return -(y - FPlot.top()) / FPlot.height() * RangeDb;
}

std::vector<double> TSpectrumLayout::LevelLines()
{
    std::vector<double> levels;
    for (double level = 0; level >= -RangeDb; level -= LineStepDb)
        levels.push_back(level);
    return levels;
}

std::vector<double> TSpectrumLayout::FrequencyTicks() const
{
    const double step = FTopHz > 4000 ? 1000 : 500; // Hz
    std::vector<double> ticks;
    for (double hertz = 0; hertz <= FTopHz + 1e-9; hertz += step)
        ticks.push_back(hertz);
    return ticks;
}
