/*
 * Computes statistics over timing samples, reads CPU time through getrusage, and times outside
 * commands run one after another with standard output sent to /dev/null. runCommandsMs hands each
 * command to runQuietly, and catCopyCpuMs takes a reading of the waited children's CPU time before
 * and after one such run. A command that cannot start, or that exits with anything but status 0,
 * ends the benchmark with status 1.
 */
#include "BenchTiming.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tw::bench {

// Takes the samples by value, so sorting leaves the caller's order alone; for an even count it
// averages the two middle values, e.g. {4,1,3,2} sorts to 1,2,3,4 and gives (2+3)/2 = 2.5.
double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

double largest(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

namespace {

[[noreturn]] void giveUp(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// Only standard output goes to /dev/null; standard error stays on the benchmark's own, so a
// failing tool's message still shows.
void runQuietly(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        giveUp("cannot start " + command.front());
    int status = 0;
    // Waiting is also what makes the child count in RUSAGE_CHILDREN, which catCopyCpuMs depends
    // on.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        giveUp(command.front() + " failed");
}

} // namespace

double cpuMs(CpuOf who) {
    rusage usage{};
    getrusage(who == CpuOf::ThisProcess ? RUSAGE_SELF : RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double catCopyCpuMs(const std::string& from, const std::string& to) {
    const double before = cpuMs(CpuOf::WaitedChildren);
    // The shell execs cat in its own process, so the difference covers the shell's start as well
    // as cat's copy.
    runCommandsMs({{"sh", "-c", "exec cat \"$0\" > \"$1\"", from, to}});
    return cpuMs(CpuOf::WaitedChildren) - before;
}

double runCommandsMs(const std::vector<std::vector<std::string>>& commands) {
    const Clock::time_point start = Clock::now();
    for (const auto& command : commands)
        runQuietly(command);
    return millisecondsSince(start);
}

std::string textOption(int argc, char** argv, const std::string& name, const std::string& fallback) {
    // Stops one short of the end, so a name given last without a value is not matched; the first
    // match wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == "--" + name)
            return argv[i + 1];
    return fallback;
}

int intOption(int argc, char** argv, const std::string& name, int fallback) {
    const std::string text = textOption(argc, argv, name, {});
    return text.empty() ? fallback : std::atoi(text.c_str());
}

void report(const std::string& key, double value) {
    // The flush puts each line in a pipe's reader's hands at once.
    std::printf("%s %.3f\n", key.c_str(), value);
    std::fflush(stdout);
}

} // namespace tw::bench
