/*
 * Cuts a stream of sample blocks into the picked pieces and runs a fresh cepstrum and harmonicity
 * analysis over each, adding the results to running means. Blocks must arrive in order, as FRead
 * alone places them in the range.
 */
#include "Ltas/PieceMeasures.h"

#include "Ltas/BlockReader.h"

#include <algorithm>

TPieceMeasures::TPieceMeasures(const TMeasuredPieces& pieces, long long samples)
    : FPieces(pieces)
    , FSamples(samples)
{
}

TPieceMeasures::~TPieceMeasures() = default;

void TPieceMeasures::startPiece()
{
    const TMeasuredPieces::TPiece& piece = FPieces.Pieces()[FNext];
    FCepstrum = std::make_unique<TCepstrumInput>();
    FHarmonicity = std::make_unique<THarmonicity>(TBlockReader::SampleRate,
                                                  FPieces.Whole() ? FSamples : piece.End - piece.First);
}

void TPieceMeasures::finishPiece()
{
    FProminences += FCepstrum->Finish();
    FRatios += FHarmonicity->Finish();
    FCepstrum.reset();
    FHarmonicity.reset();
    ++FNext;
}

void TPieceMeasures::Add(std::span<const double> block)
{
    const long long blockEnd = FRead + static_cast<long long>(block.size());
    const std::vector<TMeasuredPieces::TPiece>& pieces = FPieces.Pieces();
    while (FNext < pieces.size() && pieces[FNext].First < blockEnd) {
        const TMeasuredPieces::TPiece& piece = pieces[FNext];
        if (!FCepstrum)
            startPiece();
        const long long from = std::max(piece.First, FRead), to = std::min(piece.End, blockEnd);
        // With FRead 1000, a block of 500 and a piece from 1200 to 1800, this is 300 samples from
        // offset 200; the next block carries on from offset 0.
        const std::span<const double> part = block.subspan(std::size_t(from - FRead), std::size_t(to - from));
        FCepstrum->Add(part);
        FHarmonicity->Add(part);
        // The piece goes on in the next block, so its analysers stay; one ending exactly at
        // blockEnd is finished now.
        if (piece.End > blockEnd)
            break;
        finishPiece();
    }
    FRead = blockEnd;
}

TPieceMeasures::TResult TPieceMeasures::Finish()
{
    if (FCepstrum)
        finishPiece(); // the range ended within it
    return {FProminences.Mean(), FRatios.Mean()};
}
