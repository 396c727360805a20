#pragma once

#include <sys/types.h>

namespace tw::test {

// A real shell command whose stdout and stderr go to one pipe with a non-blocking read end, as the
// launcher's servers are started with their output captured. Ended and collected when dropped.
class PipedCommand {
public:
    explicit PipedCommand(const char* script);
    ~PipedCommand();
    PipedCommand(const PipedCommand&) = delete;
    PipedCommand& operator=(const PipedCommand&) = delete;

    bool started() const { return m_pid > 0 && m_readEnd >= 0; }
    int readEnd() const { return m_readEnd; }
    // Closes this side's read end, as the launcher does when it lets go of a server.
    void closeReadEnd();
    // True once the command has ended (and collects it).
    bool hasEnded();
    // Asks the command to end (SIGTERM).
    void end();

private:
    pid_t m_pid = 0;
    int m_readEnd = -1;
    bool m_ended = false;
};

} // namespace tw::test
