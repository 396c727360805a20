#pragma once

#include <chrono>

namespace tw {

struct BrakeTimings {
    std::chrono::milliseconds quickExit{60'000}; // a run shorter than this is a quick exit
    int quickExitsBeforeBrake = 3;               // quick exits in a row before restarts wait
    std::chrono::milliseconds firstWait{30'000}; // the first wait; each further one doubles
    std::chrono::milliseconds longestWait{600'000};
};

// Counts the quick exits of a server in a row and says how long its next restart waits: nothing
// below the threshold, then the first wait, doubling with every further quick exit up to the longest.
class CrashBrake {
public:
    explicit CrashBrake(BrakeTimings timings = {})
        : m_timings(timings) {}

    // A run of the server ended after `ran`: a quick one adds to the count, a long one resets it.
    void noteRun(std::chrono::milliseconds ran);
    // A run that counts as quick whatever its length (a server ended for not answering).
    void noteQuickExit() { ++m_quickExits; }
    void reset() { m_quickExits = 0; }
    int quickExits() const { return m_quickExits; }
    std::chrono::milliseconds nextWait() const;

private:
    BrakeTimings m_timings;
    int m_quickExits = 0;
};

} // namespace tw
