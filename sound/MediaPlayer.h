#pragma once

#include <QObject>
#include <QString>

#include <memory>

class TFilePlayback;

// What the player is doing. Only Playing means that sound is going out.
enum class TMPModes { NotReady, Stopped, Playing };

// The program's media player: plays one sound file at a time through the
// default audio output, without showing anything. Open, Close and Stop are
// done when they return; Play returns at once and the caller polls Mode.
// Failures are raised as TError. Window thread only.
class TMediaPlayer : public QObject
{
    Q_OBJECT
public:
    explicit TMediaPlayer(QObject* owner = nullptr);
    // Closes the open file.
    ~TMediaPlayer() override;

    // The file that the next Open opens.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& fileName);

    // Closes any open file, then opens FileName (see OpenFilePlayback).
    // Afterwards the player is open and stopped at the start of the file. On
    // failure the player stays closed and the error carries the first
    // description that the back end gave, or "Unknown error code". No
    // handler of the program runs in the middle of an open.
    void Open();
    // Stops playback and releases the file; nothing happens when closed.
    void Close();
    // Starts playback from the current position and returns at once.
    // Raises "No MCI device open" when closed.
    void Play();
    // Stops playback and keeps the file open at the point where it stopped.
    // Raises "No MCI device open" when closed.
    void Stop();

    // NotReady while closed.
    TMPModes Mode() const;
    // Current position and length of the open file, in milliseconds.
    // Both raise "No MCI device open" when closed.
    qint64 Position() const;
    qint64 Length() const;

private:
    // Raises "No MCI device open" when no file is open.
    void CheckIfOpen() const;

    QString FFileName;
    // Exists exactly while a file is open; every Open starts afresh, so a
    // failed file leaves nothing behind that could spoil the next one.
    std::unique_ptr<TFilePlayback> FPlayback;
};
