#include "WaveGraph/WaveGraph.h"

#include "WaveGraph/ByteFile.h"
#include "base/Error.h"
#include "base/FormatValue.h"
#include "base/Nearest.h"
#include "desktop/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// Samples across the plot width at zoom 1.
constexpr int BaseVisibleCount = 512;
// Construction size; the owner's layout replaces it.
constexpr int InitialWidth = 512, InitialHeight = 120; // pixels

// Sample data start right behind the canonical header.
constexpr std::int64_t DataOffset = TRiffHeader::Size; // bytes
// The RIFF size counts the 36 header bytes between offset 8 and the data.
constexpr std::int64_t RiffSizeOverhead = 36; // bytes
// Samples are fetched in blocks of this many bytes.
constexpr std::size_t ReadBlock = std::size_t{64} * 1024;

// Stored value ranges. The 8-bit offset is 127, not 128: the values span
// -127 to +128, so silence (byte 128) is stored as +1.
constexpr std::int32_t Offset8 = 127;
constexpr std::int32_t MinY8 = -127, MaxY8 = 127;
constexpr std::int32_t MinY16 = -32767, MaxY16 = 32767;

// Plot area geometry set by DrawAxes.
constexpr int AxisLeftMargin = 5, AxisTopMargin = 8; // pixels
constexpr int DurationTextOverhang = 10;             // pixels the duration text may pass the right margin
constexpr int LabelLineGap = 5;                      // pixels between the text height and the bottom margin

const QString MonoOnlyText = QStringLiteral("Program odczytuje tylko pliki MONO.");
const QString ErrorCaption = QStringLiteral("Error");
const QString ReadBeyondEndText = QStringLiteral("Read beyond end of file");

std::int32_t saturated(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

void decode(const std::uint8_t* bytes, std::size_t count, int bytesPerSample, std::int32_t* out)
{
    if (bytesPerSample == 1) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = std::int32_t(bytes[i]) - Offset8;
    } else {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = std::int16_t(std::uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
    }
}

} // namespace

TWaveGraph::TWaveGraph(QWidget* owner)
    : TImage(owner)
{
    resize(InitialWidth, InitialHeight);
}

void TWaveGraph::SetPrzesuniecie(double value)
{
    FPrzesuniecie = value;
    FirstSample = Nearest(static_cast<long double>(SampleCount) * value);
}

void TWaveGraph::SetZoom(double value)
{
    if (!(value > 0) || !std::isfinite(value))
        return;
    FZoom = value;
    VisibleCount = Nearest(BaseVisibleCount / static_cast<long double>(value));
    const std::int64_t lastFullWindow = std::int64_t(SampleCount) - VisibleCount;
    if (FirstSample > lastFullWindow)
        FirstSample = saturated(lastFullWindow);
}

TPlotArea TWaveGraph::plotArea() const
{
    return {LeftMargin, TopMargin, RightMargin, BottomMargin, width(), height()};
}

void TWaveGraph::Clear()
{
    DiscardPicture();
    TCanvas& canvas = Canvas();
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetPenColor(NamedColor::Black);
    canvas.SetBrushColor(NamedColor::Black);
    canvas.FillRect(0, 0, width(), height());
}

void TWaveGraph::DrawAxes()
{
    TCanvas& canvas = Canvas();
    canvas.SetPenColor(NamedColor::Gray);
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetFontColor(NamedColor::White);

    const QString duration = FormatValue(SampleCount * TimeStep, 1);
    RightMargin = canvas.TextWidth(duration) - DurationTextOverhang;
    BottomMargin = canvas.TextHeight(duration) + LabelLineGap;
    LeftMargin = AxisLeftMargin;
    TopMargin = AxisTopMargin;
    const TPlotArea a = plotArea();
    TPlotFramePainter frame(canvas, a);

    // Time axis: a tick and the time of its sample, counted from the start
    // of the wave, at each of the DivisionsX + 1 division points.
    const long double tickSpacing = a.PlotWidth() / static_cast<long double>(DivisionsX);
    const long double samplesPerDivision = VisibleCount / static_cast<long double>(DivisionsX);
    for (int m = 0; m <= DivisionsX; ++m) {
        const int x = a.LeftMargin + Nearest(m * tickSpacing);
        const int time = Nearest((m * samplesPerDivision + FirstSample) * TimeStep);
        frame.XTick(x, TPlotFramePainter::XLabel(a, x, QString::number(time)));
    }

    const TAxisMap rows = rowMap(a);
    if (!rows.Empty()) {
        const int y0 = a.Bottom() - rows.Offset(0.0L);
        frame.DottedLine(a.LeftMargin, y0, a.Right(), y0);
    }
    frame.Frame();

    // Drawn last, on its opaque cell: it blanks the frame lines under it.
    canvas.SetFontColor(NamedColor::Silver);
    frame.UnitX(UnitX);
}

void TWaveGraph::Redraw()
{
    Clear();
    DrawAxes();
    const TPlotArea a = plotArea();
    if (MaxY != MinY) {
        drawWave(a);
    } else {
        TCanvas& canvas = Canvas();
        canvas.SetPenColor(WaveColor);
        const int middle = a.TopMargin + a.PlotHeight() / 2;
        canvas.MoveTo(a.LeftMargin, middle);
        canvas.LineTo(a.Right(), middle);
    }
}

// The polyline through the shown samples, on top of the axes: sample i of
// the window lies at column LeftMargin + nearest(i / VisibleCount *
// PlotWidth), so the plot width spans VisibleCount sample intervals. Only
// window positions whose sample exists in Samples are drawn; the first point
// is repeated, as the pen first moves to it.
void TWaveGraph::drawWave(const TPlotArea& a)
{
    const std::int64_t first = std::max<std::int64_t>(0, -std::int64_t(FirstSample));
    const std::int64_t end = std::min<std::int64_t>(VisibleCount, std::int64_t(Samples.size()) - FirstSample);
    if (first >= end)
        return;

    const TAxisMap columns(0, VisibleCount, a.PlotWidth());
    const TAxisMap rows = rowMap(a);
    const auto column = [&](std::int64_t i) { return a.LeftMargin + columns.Offset(static_cast<long double>(i)); };
    const auto row = [&](std::int32_t value) { return a.Bottom() - rows.Offset(static_cast<long double>(value)); };
    const std::int32_t* shown = Samples.data() + FirstSample;

    TCanvas& canvas = Canvas();
    canvas.SetPenColor(WaveColor);
    canvas.MoveTo(column(first), row(shown[first]));
    for (std::int64_t i = first; i < end; ++i)
        canvas.LineTo(column(i), row(shown[i]));
}

TAxisMap TWaveGraph::rowMap(const TPlotArea& a) const
{
    return TAxisMap(MinY, MaxY, a.PlotHeight());
}

void TWaveGraph::readHeader(TByteFile& file)
{
    TRiffHeader header = RiffHeader;
    const std::size_t got = file.Read(header.Bytes.data(), header.Bytes.size());
    std::copy_n(header.Bytes.begin(), got, RiffHeader.Bytes.begin());
    if (got < header.Bytes.size())
        throw TError(ReadBeyondEndText);
}

std::int32_t TWaveGraph::countFromHeader()
{
    const std::int32_t rate = RiffHeader.SamplesPerSec();
    if (rate == 0)
        throw TError(QStringLiteral("Floating point division by zero"));
    TimeStep = 1000.0 / rate;
    if (RiffHeader.Channels() != 1)
        return 1;
    const std::int64_t dataBytes = std::int64_t(RiffHeader.RiffSize()) - RiffSizeOverhead;
    switch (RiffHeader.BitsPerSample()) {
    case 8:
        return saturated(dataBytes);
    case 16:
        return std::int32_t(dataBytes / 2); // truncates toward zero; an odd last byte is left
    default:
        return 1;
    }
}

std::int32_t TWaveGraph::CountSamples(const QString& FileName)
{
    {
        TByteFile file(FileName);
        readHeader(file);
    }
    return countFromHeader();
}

bool TWaveGraph::LoadFromFile(const QString& FileName)
{
    TByteFile file(FileName);
    readHeader(file);
    MaxY = 0;
    MinY = 0;
    SampleCount = countFromHeader();

    if (RiffHeader.Channels() != 1) {
        ShowMessageBox(MonoOnlyText, ErrorCaption, TMessageIcon::Error, this);
        return false;
    }
    switch (RiffHeader.BitsPerSample()) {
    case 8:
        readSamples(file, 1);
        MinY = MinY8;
        MaxY = MaxY8;
        break;
    case 16:
        readSamples(file, 2);
        MinY = MinY16;
        MaxY = MaxY16;
        break;
    default:
        break; // no samples to read; the flat line is drawn
    }
    return true;
}

// Reads SampleCount samples from offset 44 on. The claimed count is checked
// against the file's length before any memory is taken, so a header that
// claims gigabytes cannot make the reader allocate them. On a read that
// still ends early (the file shrank meanwhile) Samples is left with
// SampleCount entries of which the ones read are new.
void TWaveGraph::readSamples(TByteFile& file, int bytesPerSample)
{
    if (SampleCount < 0)
        throw TError(QStringLiteral("Range check error"));
    const std::size_t count = std::size_t(SampleCount);
    if (file.Size() - DataOffset < std::int64_t(count) * bytesPerSample)
        throw TError(ReadBeyondEndText);
    file.Seek(DataOffset);

    // Filled apart and swapped in at the end: each sample is written once,
    // and the previous samples stay untouched until the load has succeeded.
    std::vector<std::int32_t> loaded;
    try {
        loaded.reserve(count);
    } catch (const std::bad_alloc&) {
        throw TError(QStringLiteral("Out of memory"));
    }
    std::vector<std::uint8_t> block(ReadBlock);
    while (loaded.size() < count) {
        const std::size_t wanted = std::min(count - loaded.size(), ReadBlock / bytesPerSample);
        const std::size_t got = file.Read(block.data(), wanted * bytesPerSample) / bytesPerSample;
        const std::size_t start = loaded.size();
        loaded.resize(start + got);
        decode(block.data(), got, bytesPerSample, loaded.data() + start);
        if (got < wanted) {
            Samples.resize(count);
            std::copy(loaded.begin(), loaded.end(), Samples.begin());
            throw TError(ReadBeyondEndText);
        }
    }
    Samples.swap(loaded);
}
