#pragma once
// Timing helpers shared by the benchmarks: medians, CPU time, and the run time of outside programs started
// without a shell (their output discarded), so a baseline tool is measured as a whole process.

#include <chrono>
#include <string>
#include <vector>

namespace tw::bench {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values);
double largest(const std::vector<double>& values);
double millisecondsSince(Clock::time_point start);

// Runs each command in turn (argv[0] looked up on PATH), waiting for each; the milliseconds for
// all of them. Exits the benchmark with a message when one cannot be run or fails.
double runCommandsMs(const std::vector<std::vector<std::string>>& commands);

// Whose CPU time cpuMs reads: this process, or its children that have ended and been waited for.
enum class CpuOf { ThisProcess, WaitedChildren };
// The CPU milliseconds (user and system) `who` has used so far.
double cpuMs(CpuOf who);
// The CPU milliseconds `cat` needs to copy the file `from` into the file `to`: the baseline of the
// benchmarks that read a program's output.
double catCopyCpuMs(const std::string& from, const std::string& to);

// "--name value" from the command line, or `fallback`.
int intOption(int argc, char** argv, const std::string& name, int fallback);
std::string textOption(int argc, char** argv, const std::string& name, const std::string& fallback);

// One result line for bench/run: "key value".
void report(const std::string& key, double value);

} // namespace tw::bench
