#include "platform/MediaPlayer.h"

#include "platform/Error.h"

#include <QAbstractEventDispatcher>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

const char* const NoDeviceText = "No MCI device open";
const char* const UnknownErrorText = "Unknown error code";

// The flags of the wait in Open. The GStreamer backend reads its message bus
// from a GLib source of the thread's event loop, so under a GLib dispatcher
// the program's timers can be held back while it loads; under any other
// dispatcher the backend polls its bus with a timer, which must run.
QEventLoop::ProcessEventsFlags OpenWaitFlags()
{
    QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents;
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher != nullptr && dispatcher->inherits("QEventDispatcherGlib"))
        flags |= QEventLoop::X11ExcludeTimers;
    return flags;
}

// Quits a local event loop after a time-out, also while that loop delivers
// no timers: a thread of its own posts the quit. Destroying it cancels the
// time-out and waits for the thread.
class TLoopDeadline
{
public:
    TLoopDeadline(QEventLoop& loop, int timeoutMs)
        : FThread([this, &loop, timeoutMs] {
              std::unique_lock lock(FMutex);
              if (!FWake.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [this] { return FCancelled; }))
                  QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
          })
    {
    }

    ~TLoopDeadline()
    {
        {
            const std::lock_guard lock(FMutex);
            FCancelled = true;
        }
        FWake.notify_one();
        FThread.join();
    }

    TLoopDeadline(const TLoopDeadline&) = delete;
    TLoopDeadline& operator=(const TLoopDeadline&) = delete;

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FCancelled = false;
    std::thread FThread; // last: starts once the members above exist
};

// The backend opens a FIFO on the window thread and blocks there until some
// writer comes, beyond the reach of any time-out.
bool IsFifo(const QString& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(QFile::encodeName(path).toStdString(), error);
    return !error && status.type() == std::filesystem::file_type::fifo;
}

bool IsLoaded(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia;
}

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
    if (IsFifo(path))
        throw TError(UnknownErrorText);

    auto output = std::make_unique<QAudioOutput>();
    auto player = std::make_unique<QMediaPlayer>();
    player->setAudioOutput(output.get());

    bool finished = false;
    QString firstError; // later errors of the same failure say less
    QEventLoop loop;    // the connections' context: gone before the player and the captures
    const auto finish = [&finished, &loop] {
        finished = true;
        loop.quit();
    };
    connect(player.get(), &QMediaPlayer::mediaStatusChanged, &loop,
            [finish](QMediaPlayer::MediaStatus status) {
                if (IsLoaded(status) || status == QMediaPlayer::InvalidMedia)
                    finish();
            });
    connect(player.get(), &QMediaPlayer::errorOccurred, &loop,
            [finish, &firstError](QMediaPlayer::Error, const QString& text) {
                if (firstError.isEmpty())
                    firstError = text;
                finish();
            });

    // A failure may be reported inside setSource already; an empty name
    // loads nothing and reports nothing.
    player->setSource(QUrl::fromLocalFile(path));
    if (!finished && player->mediaStatus() != QMediaPlayer::NoMedia) {
        const TLoopDeadline deadline(loop, OpenTimeoutMs);
        loop.exec(OpenWaitFlags());
    }

    if (!firstError.isEmpty())
        throw TError(firstError);
    if (!IsLoaded(player->mediaStatus()))
        throw TError(UnknownErrorText);
    FOutput = std::move(output);
    FPlayer = std::move(player);
}

void TMediaPlayer::Close()
{
    // Destroying the player stops its pipeline and releases the file.
    FPlayer.reset();
    FOutput.reset();
}

void TMediaPlayer::Play()
{
    CheckIfOpen();
    FPlayer->play();
}

void TMediaPlayer::Stop()
{
    CheckIfOpen();
    // QMediaPlayer::stop() would rewind to the start; pausing keeps the
    // position. A player that has reached the end is left as it is, since
    // pausing there rewinds as well.
    if (FPlayer->playbackState() == QMediaPlayer::PlayingState)
        FPlayer->pause();
}

TMPModes TMediaPlayer::Mode() const
{
    if (!FPlayer)
        return TMPModes::NotReady;
    return FPlayer->playbackState() == QMediaPlayer::PlayingState ? TMPModes::Playing
                                                                   : TMPModes::Stopped;
}

qint64 TMediaPlayer::Position() const
{
    CheckIfOpen();
    return FPlayer->position();
}

qint64 TMediaPlayer::Length() const
{
    CheckIfOpen();
    return FPlayer->duration();
}

void TMediaPlayer::CheckIfOpen() const
{
    if (!FPlayer)
        throw TError(NoDeviceText);
}
