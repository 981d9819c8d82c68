// The fallback sound back end's playback: Qt Multimedia's QMediaPlayer
// (GStreamer) on the default output, for platforms without libpulse.
#include "sound/FilePlayback.h"

#include "base/Error.h"
#include "sound/qt/QtAudioExit.h"

#include <QAbstractEventDispatcher>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Upper bound of the wait in Open, in ms: loading takes 20-70 ms.
constexpr int OpenTimeoutMs = 5000;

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
            if (!FWake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FCancelled; }))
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

// A loaded QMediaPlayer with its output. The player goes before its output.
class TQtFilePlayback final : public TFilePlayback
{
public:
    TQtFilePlayback(std::unique_ptr<QAudioOutput> output, std::unique_ptr<QMediaPlayer> player)
        : FOutput(std::move(output))
        , FPlayer(std::move(player))
    {
    }
    ~TQtFilePlayback() override { FPlayer.reset(); }
    TQtFilePlayback(const TQtFilePlayback&) = delete;
    TQtFilePlayback& operator=(const TQtFilePlayback&) = delete;

    void Play() override { FPlayer->play(); }
    // QMediaPlayer::stop() would rewind to the start; pausing keeps the
    // position. A player that has reached the end is left as it is, since
    // pausing there rewinds as well.
    void Pause() override
    {
        if (IsPlaying())
            FPlayer->pause();
    }
    bool IsPlaying() const override { return FPlayer->playbackState() == QMediaPlayer::PlayingState; }
    qint64 PositionMs() const override { return FPlayer->position(); }
    qint64 LengthMs() const override { return FPlayer->duration(); }

private:
    std::unique_ptr<QAudioOutput> FOutput;
    std::unique_ptr<QMediaPlayer> FPlayer;
};

} // namespace

// Waits until the file is loaded or has failed, at most OpenTimeoutMs.
// Timers and user input are held back meanwhile where the event loop allows
// it, so no handler of the program runs in the middle of an open.
std::unique_ptr<TFilePlayback> OpenFilePlayback(const QString& path)
{
    if (IsFifo(path))
        throw TError(UnknownErrorText);

    auto output = std::make_unique<QAudioOutput>();
    EndBeforeQtAudioTeardownAtExit(TQtAudioUse::Playback);
    auto player = std::make_unique<QMediaPlayer>();
    player->setAudioOutput(output.get());

    bool finished = false;
    QString firstError; // later errors of the same failure say less
    QEventLoop loop;    // the connections' context: gone before the player and the captures
    const auto finish = [&finished, &loop] {
        finished = true;
        loop.quit();
    };
    QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, &loop,
                     [finish](QMediaPlayer::MediaStatus status) {
                         if (IsLoaded(status) || status == QMediaPlayer::InvalidMedia)
                             finish();
                     });
    QObject::connect(player.get(), &QMediaPlayer::errorOccurred, &loop,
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
    return std::make_unique<TQtFilePlayback>(std::move(output), std::move(player));
}
