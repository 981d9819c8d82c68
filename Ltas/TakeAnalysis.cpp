#include "Ltas/TakeAnalysis.h"

#include "Ltas/LtasError.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

namespace {

TTakeOutcome AnalyseOne(const QString& path, const TLtasOptions& options)
{
    TTakeOutcome take;
    take.Path = path;
    // Whatever one take throws stays that take's: an exception leaving a
    // thread would end the whole run.
    try {
        take.Analysis = TRecordingAnalysis::Of(path, options);
        // No row holds the spectrum: without it thousands of takes stay
        // small until the table is written.
        take.Analysis->Mean = {};
    } catch (const TLtasError& error) {
        take.Failure = error.Text(); // what() has lost a name that is not UTF-8
    } catch (const std::bad_alloc&) {
        take.Failure = QStringLiteral("%1: not enough memory to analyse it").arg(path);
    } catch (const std::exception& error) {
        take.Failure = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(error.what()));
    }
    return take;
}

} // namespace

int TTakeAnalysis::ThreadsFor(int jobs, std::size_t takes)
{
    // Qt counts the cores of the process's affinity mask, as taskset sets it.
    const int wanted = jobs > 0 ? jobs : QThread::idealThreadCount();
    return int(std::clamp<std::size_t>(std::size_t(std::max(wanted, 1)), 1, std::max<std::size_t>(takes, 1)));
}

std::vector<TTakeOutcome> TTakeAnalysis::Analyse(const QStringList& paths, const TLtasOptions& options, int jobs,
                                                 const TOnFinished& onFinished)
{
    const std::size_t count = std::size_t(paths.size());
    std::vector<TTakeOutcome> takes(count);
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    std::condition_variable finishedOne;
    std::deque<std::size_t> finished; // takes done and not yet handed to onFinished; under `lock`

    const auto work = [&] {
        for (std::size_t index = next++; index < count; index = next++) {
            TTakeOutcome take = AnalyseOne(paths[qsizetype(index)], options);
            const std::lock_guard guard(lock);
            takes[index] = std::move(take);
            finished.push_back(index);
            finishedOne.notify_one();
        }
    };
    std::vector<std::jthread> threads;
    const int threadCount = ThreadsFor(jobs, count);
    threads.reserve(std::size_t(threadCount));
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back(work);
    // The caller's callback runs here, outside the lock, so a slow terminal
    // holds up no analysis.
    for (std::size_t handed = 0; handed < count;) {
        std::unique_lock guard(lock);
        finishedOne.wait(guard, [&] { return !finished.empty(); });
        const std::size_t index = finished.front();
        finished.pop_front();
        guard.unlock();
        ++handed;
        if (onFinished)
            onFinished(takes[index], handed);
    }
    return takes;
}
