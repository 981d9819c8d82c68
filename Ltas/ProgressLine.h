#pragma once

#include <QString>

#include <cstddef>

// A progress line on standard error that rewrites itself: "\r" goes back to
// the line's start, and the line is wiped when the object goes, so the next
// report starts on a clean line. Show only redraws when the percentage
// changes.
class TProgressLine
{
public:
    explicit TProgressLine(QString label);
    ~TProgressLine();
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    // fraction: 0 .. 1 of the work done.
    void Show(double fraction);

private:
    QString FLabel;
    bool FShown = false;
    int FPercent = 0;
    std::size_t FWidth = 0; // characters of the longest line shown
};
