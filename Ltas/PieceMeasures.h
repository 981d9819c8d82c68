#pragma once

#include "Ltas/CepstrumInput.h"
#include "Ltas/MeasuredPieces.h"
#include "VoiceAnalysis/FrameMean.h"
#include "VoiceAnalysis/Harmonicity.h"

#include <memory>
#include <optional>
#include <span>

// The measures taken frame by frame, the CPPS and the HNR, of the command's
// samples within the pieces TMeasuredPieces picks: each piece is analysed
// as a recording of its own, and the frames of every piece make the means.
class TPieceMeasures
{
public:
    // samples: the range's length at 16 000 Hz, as the frames are placed
    // over a whole range.
    TPieceMeasures(const TMeasuredPieces& pieces, long long samples);
    ~TPieceMeasures();

    void Add(std::span<const double> block);
    struct TResult
    {
        std::optional<double> CppsDb; // empty with no window
        std::optional<double> HnrDb;  // empty with no voiced frame
    };
    // Once the last block is in.
    TResult Finish();

private:
    void startPiece();
    void finishPiece();

    const TMeasuredPieces& FPieces;
    long long FSamples;
    std::size_t FNext = 0; // the piece to come or under way
    long long FRead = 0;   // samples handed in so far
    std::unique_ptr<TCepstrumInput> FCepstrum;
    std::unique_ptr<THarmonicity> FHarmonicity;
    TFrameMean FProminences, FRatios;
};
