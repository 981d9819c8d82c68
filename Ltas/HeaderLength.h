#pragma once

#include <QString>

#include <optional>

// What a sound file says of its own length, read from its bytes apart from
// libsndfile, which takes a file cut short for one that is whole: the
// seconds its WAV or AIFF header announces, and whether an Ogg stream ends
// with its end-of-stream page (and where its last whole page ends). Nothing
// is known where the format says nothing, or where a streaming writer left
// a placeholder for a length it did not know.
struct THeaderLength
{
    std::optional<double> AnnouncedSeconds; // WAV, AIFF
    bool OggEndMissing = false;             // an Ogg stream without its last page
    std::optional<long long> OggLastFrame;  // the position of its last whole page, in frames

    // `sampleRate` as libsndfile read it. A file that cannot be read, or is
    // not a regular file (a pipe), gives nothing known.
    static THeaderLength Of(const QString& path, int sampleRate);
};
