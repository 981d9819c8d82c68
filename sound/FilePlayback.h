#pragma once

#include <QString>

#include <memory>

// One sound file opened for playback by the sound back end that the build
// chose (libpulse with libsndfile, or Qt Multimedia where libpulse is
// missing). TMediaPlayer keeps the rules of its interface; this is what it
// asks of a back end. Window thread only.
class TFilePlayback
{
public:
    virtual ~TFilePlayback() = default;
    // Starts or resumes playback from the current position, at once; at the
    // end of the file, starts again from its beginning.
    virtual void Play() = 0;
    // Halts where the sound is and keeps the position; nothing while not playing.
    virtual void Pause() = 0;
    // True from Play until Pause, the end of the file or the loss of the sound server.
    virtual bool IsPlaying() const = 0;
    // What has been heard so far, and the whole file, in ms.
    virtual qint64 PositionMs() const = 0;
    virtual qint64 LengthMs() const = 0;
};

// Opens the file at `path` (absolute; empty for none), stopped at its start.
// Raises TError with the back end's description of a failure, or "Unknown
// error code" when there is none. Never waits on a FIFO, a device or the
// sound server.
std::unique_ptr<TFilePlayback> OpenFilePlayback(const QString& path);

// The text for a failure without a description of its own.
inline constexpr const char* UnknownErrorText = "Unknown error code";
