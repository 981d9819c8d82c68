/*
 * Holds at most one playback object and passes the calls on to it: Open creates it, Close destroys
 * it, and its mere existence is the open state that Mode reports.
 */
#include "sound/MediaPlayer.h"

#include "base/Error.h"
#include "sound/FilePlayback.h"

#include <QFileInfo>

namespace {

const char* const NoDeviceText = "No MCI device open";

} // namespace

TMediaPlayer::TMediaPlayer(QObject* owner)
    : QObject(owner)
{
}

TMediaPlayer::~TMediaPlayer()
{
    Close();
}

void TMediaPlayer::SetFileName(const QString& fileName)
{
    FFileName = fileName;
}

void TMediaPlayer::Open()
{
    Close();
    // A relative name is taken from the current folder, as the user typed it.
    const QString path = FFileName.isEmpty() ? QString() : QFileInfo(FFileName).absoluteFilePath();
    // If the open raises, the assignment never happens and FPlayback stays empty, as Close left
    // it.
    FPlayback = OpenFilePlayback(path);
}

void TMediaPlayer::Close()
{
    // Destroying the playback stops it and releases the file.
    FPlayback.reset();
}

void TMediaPlayer::Play()
{
    CheckIfOpen();
    FPlayback->Play();
}

void TMediaPlayer::Stop()
{
    CheckIfOpen();
    FPlayback->Pause();
}

TMPModes TMediaPlayer::Mode() const
{
    if (!FPlayback)
        return TMPModes::NotReady;
    // A file that ran to its end reads as Stopped without any call to Stop, so polling Mode is
    // enough to notice the end.
    return FPlayback->IsPlaying() ? TMPModes::Playing : TMPModes::Stopped;
}

qint64 TMediaPlayer::Position() const
{
    CheckIfOpen();
    return FPlayback->PositionMs();
}

qint64 TMediaPlayer::Length() const
{
    CheckIfOpen();
    return FPlayback->LengthMs();
}

void TMediaPlayer::CheckIfOpen() const
{
    if (!FPlayback)
        throw TError(NoDeviceText);
}
