#pragma once

#include "sound/FilePlayback.h"
#include "sound/pulse/PulseConnection.h"

#include <pulse/stream.h>
#include <sndfile.h>

// Plays a sound file read by libsndfile (every WAV a system player plays:
// 8- to 32-bit PCM, float, WAVE_FORMAT_EXTENSIBLE, any channel count and
// rate) on a libpulse playback stream to the server's default output. The
// file is read in the stream's write requests on the main-loop thread, so
// nothing of it is held in memory. Position is what has been heard: the
// stream's own clock, the server's latency included. Stop corks the stream,
// also one still being made; the end of the file drains it, so its last
// sample is played. Losing the server or the stream ends the playback at the
// position heard; Play connects again or makes a new stream.
// Window thread, except the callbacks.
class TPulseFilePlayback final : public TFilePlayback, private TPulseConnection::TClient
{
public:
    // Takes the open file (closed on destruction).
    TPulseFilePlayback(SNDFILE* file, const SF_INFO& info);
    ~TPulseFilePlayback() override;
    TPulseFilePlayback(const TPulseFilePlayback&) = delete;
    TPulseFilePlayback& operator=(const TPulseFilePlayback&) = delete;

    void Play() override;
    void Pause() override;
    bool IsPlaying() const override;
    qint64 PositionMs() const override;
    qint64 LengthMs() const override;

private:
    // How samples are read from the file and sent: exact integers for PCM,
    // floats for the rest.
    enum class TSampleKind { Short, Int, Float };

    void Connected(pa_context* context) override;
    void Lost(TPulseConnection::TLoss loss) override;
    static void OnWrite(pa_stream* stream, size_t bytes, void* self);
    static void OnDrained(pa_stream* stream, int success, void* self);
    static void OnStreamState(pa_stream* stream, void* self);

    void MakeStream(pa_context* context);
    // Ends playback and lets the stream go, keeping the position heard.
    void EndStream();
    // Frames heard since the stream started; with the lock held.
    qint64 HeardFrames() const;
    qint64 FramesToMs(qint64 frames) const;
    // Moves the file and the start of the next stream to `frame`.
    void Rewind(qint64 frame);

    SNDFILE* FFile;
    SF_INFO FInfo;
    TSampleKind FKind;
    size_t FFrameBytes;

    // With the lock held:
    pa_context* FContext = nullptr; // while connected
    pa_stream* FStream = nullptr;
    qint64 FStreamStart = 0; // frame of the file where the stream began
    bool FPlaying = false;
    bool FAtEnd = false;              // the whole file has been heard
    bool FEndOfFile = false;          // everything read and sent; draining
    mutable qint64 FLastPosition = 0; // positions never go back while playing

    mutable TPulseConnection FConnection; // last: its thread ends before the members above go
};
