#include "PipedCommand.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tw::test {

PipedCommand::PipedCommand(const char* script) {
    int ends[2];
    // Without the pipe nothing is spawned: m_pid stays 0 and m_readEnd -1, so started() is false.
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both stdout and stderr go to the one write end; the dup2 copies in the child do not keep
    // O_CLOEXEC.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 2);
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script), nullptr};
    if (posix_spawn(&m_pid, "/bin/sh", &actions, nullptr, argv, environ) != 0)
        m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end is closed so reads see end of file once the child's
    // copies close.
    close(ends[1]);
    m_readEnd = ends[0];
}

PipedCommand::~PipedCommand() {
    if (m_pid > 0 && !hasEnded()) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    if (m_readEnd >= 0)
        close(m_readEnd);
}

void PipedCommand::closeReadEnd() {
    if (m_readEnd >= 0)
        close(m_readEnd);
    m_readEnd = -1;
}

bool PipedCommand::hasEnded() {
    if (!m_ended && m_pid > 0)
        m_ended = waitpid(m_pid, nullptr, WNOHANG) == m_pid;
    return m_ended;
}

void PipedCommand::end() {
    if (m_pid > 0)
        kill(m_pid, SIGTERM);
}

} // namespace tw::test
