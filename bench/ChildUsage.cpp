/*
 * Starts another program, waits for it and reports what that one child consumed. RunEachIteration
 * calls RunMeasured once per benchmark iteration and hands one chosen field of the result to the
 * benchmark as its time. InOwnHome just rewrites a command beforehand, so its result can go to
 * either.
 */
#include "bench/ChildUsage.h"

#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>

extern char** environ;

std::optional<TChildUsage> RunMeasured(const std::vector<std::string>& arguments)
{
    // The pointers lead into the strings of `arguments`, which outlive the call; the closing null
    // ends the list.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return std::nullopt;
    int status = 0;
    rusage usage{};
    // wait4 reports this child alone, where getrusage would add up earlier runs too.
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    // Linux gives ru_maxrss in kilobytes: 51200 becomes 50 megabytes.
    return TChildUsage{seconds(usage.ru_utime) + seconds(usage.ru_stime), wall.count(), double(usage.ru_maxrss) / 1024};
}

std::optional<TChildUsage> RunEachIteration(benchmark::State& state, const std::vector<std::string>& command,
                                            double TChildUsage::*iterationTime)
{
    TChildUsage usage;
    for (auto _ : state) {
        const std::optional<TChildUsage> run = RunMeasured(command);
        if (!run) {
            state.SkipWithError((command[0] + " failed").c_str());
            return std::nullopt;
        }
        usage = *run;
        // Takes effect when the benchmark is registered with UseManualTime.
        state.SetIterationTime(usage.*iterationTime);
    }
    return usage;
}

std::vector<std::string> InOwnHome(std::vector<std::string> command)
{
    static QTemporaryDir home;
    // env replaces itself with the program, so the process measured stays the same.
    command.insert(command.begin(), {"env", "HOME=" + home.path().toStdString()});
    return command;
}
