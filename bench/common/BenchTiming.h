#pragma once
// Timing helpers shared by the benchmarks: medians, and the run time of outside programs started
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

// "--name value" from the command line, or `fallback`.
int intOption(int argc, char** argv, const std::string& name, int fallback);
std::string textOption(int argc, char** argv, const std::string& name, const std::string& fallback);

// One result line for bench/run: "key value".
void report(const std::string& key, double value);

} // namespace tw::bench
