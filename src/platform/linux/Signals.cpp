// Signals through a self-pipe: the handler (set with sigaction and SA_RESTART, so the program's own
// system calls go on where they were) writes the signal's number into a pipe, and a thread of the
// watch reads it and calls the callback outside the handler.

#include "platform/Signals.h"

#include "platform/linux/Fd.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tw::platform {

namespace {

using linux_backend::Fd;

// The signals watched: what each asks for, and its name.
struct Watched {
    int number;
    const char* name;
    SignalRequest request;
};
constexpr std::array<Watched, 3> watchedSignals{{{SIGTERM, "SIGTERM", SignalRequest::Terminate},
                                                 {SIGINT, "SIGINT", SignalRequest::Terminate},
                                                 {SIGHUP, "SIGHUP", SignalRequest::Reload}}};

const Watched* watched(int number) {
    for (const Watched& signal : watchedSignals)
        if (signal.number == number)
            return &signal;
    return nullptr;
}

// The pipe the handler writes into. It is made by the first watch and lives as long as the process:
// a handler running on another thread while a watch ends may still write into it, and must never
// write into a descriptor that was closed and reused for something else. Its write end does not
// block (a full pipe drops the signal: plenty are waiting to be reported already).
std::atomic<int> signalPipeWrite{-1};
int signalPipeRead = -1;

std::mutex watchMutex;
bool watching = false; // under watchMutex

void onSignal(int signal) {
    const int savedErrno = errno;
    const int fd = signalPipeWrite.load();
    if (fd >= 0) {
        const auto number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = write(fd, &number, 1);
    }
    errno = savedErrno;
}

bool makeSignalPipe() {
    if (signalPipeRead >= 0)
        return true;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    signalPipeRead = ends[0];
    signalPipeWrite.store(ends[1]);
    return true;
}

// Reads whatever is waiting in the (non-blocking) signal pipe; gives the numbers to `report`.
template <typename Report> void readSignals(Report&& report) {
    std::array<unsigned char, 64> numbers{};
    for (;;) {
        const ssize_t count = read(signalPipeRead, numbers.data(), numbers.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i)
            report(static_cast<int>(numbers[static_cast<std::size_t>(i)]));
    }
}

} // namespace

struct SignalWatch::State {
    SignalCallback callback;
    Fd stopRead;
    Fd stopWrite;
    std::array<struct sigaction, watchedSignals.size()> previous{};
    std::size_t installed = 0; // handlers set, in the order of watchedSignals
    std::thread thread;

    void restoreHandlers() {
        while (installed > 0) {
            --installed;
            sigaction(watchedSignals[installed].number, &previous[installed], nullptr);
        }
    }

    void run() {
        std::array<pollfd, 2> fds{pollfd{signalPipeRead, POLLIN, 0}, pollfd{stopRead.get(), POLLIN, 0}};
        for (;;) {
            if (poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents != 0)
                return;
            if (fds[0].revents != 0)
                readSignals([this](int signal) {
                    if (const Watched* known = watched(signal))
                        callback(known->request, signal);
                });
        }
    }
};

SignalWatch::SignalWatch(std::unique_ptr<State> state)
    : m_state(std::move(state)) {}

std::unique_ptr<SignalWatch> SignalWatch::start(SignalCallback callback) {
    std::lock_guard lock(watchMutex);
    if (watching || !callback || !makeSignalPipe())
        return nullptr;
    readSignals([](int) {}); // left over from an earlier watch: no longer anyone's news

    auto state = std::make_unique<State>();
    state->callback = std::move(callback);
    int stopEnds[2];
    if (pipe2(stopEnds, O_CLOEXEC) != 0)
        return nullptr;
    state->stopRead.reset(stopEnds[0]);
    state->stopWrite.reset(stopEnds[1]);

    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const Watched& signal : watchedSignals) {
        if (sigaction(signal.number, &action, &state->previous[state->installed]) != 0) {
            state->restoreHandlers();
            return nullptr;
        }
        ++state->installed;
    }
    State* running = state.get();
    try {
        state->thread = std::thread([running] { running->run(); });
    } catch (const std::system_error&) {
        state->restoreHandlers();
        return nullptr;
    }
    watching = true;
    return std::unique_ptr<SignalWatch>(new SignalWatch(std::move(state)));
}

SignalWatch::~SignalWatch() {
    std::lock_guard lock(watchMutex);
    m_state->restoreHandlers();
    const unsigned char stop = 0;
    while (write(m_state->stopWrite.get(), &stop, 1) < 0 && errno == EINTR) {
    }
    m_state->thread.join();
    watching = false;
}

std::string signalName(int signal) {
    const Watched* known = watched(signal);
    return known != nullptr ? known->name : "signal " + std::to_string(signal);
}

} // namespace tw::platform
