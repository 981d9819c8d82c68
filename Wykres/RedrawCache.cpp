/*
 * Decides whether a chart's last redraw, or only its background, can be used again, and stores
 * what that decision needs. Repeated tests against what NoteDrawn stored, so the picture's key has
 * to be noted after the drawing is finished. The two restoreAxes lookups go by key and then by
 * drawing, and keepAxes replaces the kept background after both miss.
 */
#include "Wykres/RedrawCache.h"

#include <algorithm>
#include <utility>

namespace {

bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    // The four-iterator form compares the lengths too, so arrays of different sizes are unequal
    // and neither is overrun.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](double x, double y) { return TExactDouble(x) == TExactDouble(y); });
}

} // namespace

TExactRanges ExactRanges(const TRanges& ranges)
{
    return {ranges.MinX, ranges.MaxX, ranges.MinY, ranges.MaxY};
}

const TRedrawResult* TRedrawCache::Repeated(const TRedrawKey& key, const TTracePoints& points, const QImage& picture,
                                            QSize size) const
{
    if (!FLastRedraw || FLastRedraw->Key != key)
        return nullptr;
    const std::array<std::vector<double>, 4>& kept = FLastRedraw->Points;
    if (!sameBits(kept[0], points.Wykr1X) || !sameBits(kept[1], points.Wykr1Y) || !sameBits(kept[2], points.Wykr2X)
        || !sameBits(kept[3], points.Wykr2Y))
        return nullptr;
    // Any drawing since changed the picture's key, as every write access to
    // an image does. A picture larger than the control is not cleared
    // wholly, so only one of the control's size is kept.
    if (picture.cacheKey() != FLastRedraw->PictureKey || picture.size() != size)
        return nullptr;
    // Points into the cache, so it holds until the next NoteDrawn.
    return &FLastRedraw->Result;
}

void TRedrawCache::NoteDrawn(const TRedrawKey& key, const TTracePoints& points, const TRedrawResult& result,
                             const QImage& picture)
{
    if (!FLastRedraw)
        FLastRedraw.emplace();
    TLastRedraw& last = *FLastRedraw;
    last.Key = key;
    last.Points[0] = points.Wykr1X, last.Points[1] = points.Wykr1Y;
    last.Points[2] = points.Wykr2X, last.Points[3] = points.Wykr2Y;
    last.Result = result;
    last.PictureKey = picture.cacheKey();
}

const TAxesLayout* TRedrawCache::restoreAxes(TCanvas& canvas, const TBackgroundKey& key, bool ownSize)
{
    // Restore comes last, so the canvas is touched only once the keys match.
    if (!ownSize || !FKeptAxes || FKeptAxes->Key != key || !canvas.Restore(FKeptAxes->Picture))
        return nullptr;
    return &FKeptAxes->Drawing.Layout;
}

bool TRedrawCache::restoreAxes(TCanvas& canvas, const TAxesDrawing& drawing, const TBackgroundKey& key, bool ownSize)
{
    if (!ownSize || !FKeptAxes || FKeptAxes->Drawing != drawing || !canvas.Restore(FKeptAxes->Picture))
        return false;
    // The drawing matched though its key did not; noting the new key lets the next lookup succeed
    // by key alone.
    FKeptAxes->Key = key;
    return true;
}

void TRedrawCache::keepAxes(TCanvas& canvas, TAxesDrawing drawing, const TBackgroundKey& key)
{
    if (!FKeptAxes)
        FKeptAxes.emplace();
    canvas.Save(FKeptAxes->Picture);
    FKeptAxes->Key = key;
    FKeptAxes->Drawing = std::move(drawing);
}
