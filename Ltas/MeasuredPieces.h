#pragma once

#include <QString>

#include <vector>

// Which parts of a recording's range the clinic's measures (CPPS, HNR,
// jitter and shimmer) are taken over. Their cost grows with every frame, as
// in Praat, to several times that of the spectrum and the pitch together,
// so a range longer than WholeSeconds that can be read again is measured
// over PieceCount pieces of PieceSeconds spread evenly over it (an hour's
// lesson over 2 s of every minute), which keeps the means of a long
// recording within their spread from piece to piece. The spectrum, the
// pitch and the vibrato still take all of it. Samples are counted at the
// command's 16 000 Hz from the range's start; a piece starts where a
// sample of the file and one at 16 000 Hz fall together, so that reading
// it again from there gives the same samples.
class TMeasuredPieces
{
public:
    static constexpr double WholeSeconds = 120;
    static constexpr int PieceCount = 60;
    static constexpr double PieceSeconds = WholeSeconds / PieceCount;

    struct TPiece
    {
        long long First = 0; // samples at 16 000 Hz from the range's start
        long long End = 0;   // after the last
    };

    // samples: the range's length at 16 000 Hz; fileRate: the file's own;
    // canReadAgain: whether it is a file rather than a pipe or a device.
    TMeasuredPieces(long long samples, int fileRate, bool canReadAgain);

    // Whether the whole range is measured: then the one piece runs on past
    // any length.
    bool Whole() const { return FPieces.size() == 1; }
    bool CanReadAgain() const { return FCanReadAgain; }
    const std::vector<TPiece>& Pieces() const { return FPieces; }
    // The step at 16 000 Hz at which a file sample falls on one at 16 000 Hz.
    long long AlignSamples() const { return FAlign; }
    // What a sampled range says in the report; empty when it is whole.
    QString Text(double rangeSeconds) const;

private:
    long long FAlign;
    bool FCanReadAgain;
    std::vector<TPiece> FPieces;
};
