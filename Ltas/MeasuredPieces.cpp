/*
 * Picks the sample ranges to measure: one open-ended piece for a short range or one that can't be
 * read again, otherwise equal pieces from its start to its end.
 */
#include "Ltas/MeasuredPieces.h"

#include "Ltas/BlockReader.h"

#include <limits>
#include <numeric>

TMeasuredPieces::TMeasuredPieces(long long samples, int fileRate, bool canReadAgain)
    : FAlign(TBlockReader::SampleRate / std::gcd(fileRate, TBlockReader::SampleRate))
    , FCanReadAgain(canReadAgain)
{
    constexpr long long rate = TBlockReader::SampleRate;
    const auto pieceSamples = static_cast<long long>(PieceSeconds * rate);
    if (!canReadAgain || samples <= static_cast<long long>(WholeSeconds * rate)) {
        FPieces.push_back({0, std::numeric_limits<long long>::max()});
        return;
    }
    for (long long p = 0; p < PieceCount; ++p) {
        // The first division spreads the starts and the second rounds each down to a multiple of
        // FAlign. At 44100 Hz FAlign is 16000 / 100 = 160; over ten minutes (9600000 samples)
        // piece 1 moves from 162169 to 162080.
        const long long first = p * (samples - pieceSamples) / (PieceCount - 1) / FAlign * FAlign;
        FPieces.push_back({first, first + pieceSamples});
    }
}

QString TMeasuredPieces::Text(double rangeSeconds) const
{
    if (Whole())
        return {};
    return QStringLiteral("CPPS, HNR, jitter and shimmer taken over %1 pieces of %2 s spread evenly over its %3 s "
                          "(one every %4 s)")
        .arg(FPieces.size())
        .arg(PieceSeconds, 0, 'f', 0)
        .arg(rangeSeconds, 0, 'f', 0)
        .arg(rangeSeconds / double(FPieces.size()), 0, 'f', 0);
}
