#pragma once

#include <vector>

// The part of a picture written since some moment, as one span of rows per
// column: every written pixel lies in its column's span, and a span may
// hold pixels that were not written. The drawn controls' traces cross each
// column over a few rows, so for them this stays close to the pixels
// written, where a bounding rectangle would cover most of the picture.
class TWrittenArea
{
public:
    // Nothing written yet in a picture of this size.
    TWrittenArea(int width, int height);

    // The whole picture counts as written.
    bool Whole() const { return FWhole; }
    void AddWhole() { FWhole = true; }
    // Adds columns left..right and rows top..bottom, both ends included and
    // inside the picture. A rectangle over the whole picture makes it whole.
    void Add(int left, int top, int right, int bottom);
    // Nothing written from now on.
    void Clear();

    // Calls visit(x, top, bottom) for each column holding a span, left to
    // right. An area that is whole has no spans to visit: read Whole first.
    template <typename Visit> void ForEachSpan(Visit&& visit) const
    {
        for (int x = FLeft; x <= FRight; ++x)
            if (FTop[x] <= FBottom[x])
                visit(x, FTop[x], FBottom[x]);
    }

private:
    int FWidth, FHeight;
    bool FWhole = false;
    // Columns FLeft..FRight may hold spans; a column whose top lies below
    // its bottom holds none.
    int FLeft, FRight;
    std::vector<int> FTop, FBottom;
};
