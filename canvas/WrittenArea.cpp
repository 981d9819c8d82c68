/*
 * Grows one row span per column as rectangles are added, and clears by resetting just the columns
 * touched.
 */
#include "canvas/WrittenArea.h"

#include <algorithm>
#include <cstddef>

// An empty span is top = height, bottom = -1, so the first min and max take the rectangle's own
// rows.
TWrittenArea::TWrittenArea(int width, int height)
    : FWidth(std::max(width, 0))
    , FHeight(std::max(height, 0))
    , FLeft(FWidth)
    , FRight(-1)
    , FTop(std::size_t(FWidth), FHeight)
    , FBottom(std::size_t(FWidth), -1)
{
}

void TWrittenArea::Add(int left, int top, int right, int bottom)
{
    if (FWhole || left > right || top > bottom)
        return;
    if (left == 0 && top == 0 && right == FWidth - 1 && bottom == FHeight - 1) {
        FWhole = true;
        return;
    }
    for (int x = left; x <= right; ++x) {
        FTop[x] = std::min(FTop[x], top);
        FBottom[x] = std::max(FBottom[x], bottom);
    }
    FLeft = std::min(FLeft, left);
    FRight = std::max(FRight, right);
}

void TWrittenArea::Clear()
{
    // Columns outside this range are still empty: after a lone Add(3, 1, 5, 28) three are reset.
    for (int x = FLeft; x <= FRight; ++x) {
        FTop[x] = FHeight;
        FBottom[x] = -1;
    }
    FLeft = FWidth;
    FRight = -1;
    FWhole = false;
}
