// Console control events: Windows calls the handler on a thread it makes for each event, so the
// callback is called from there. Ctrl+C, Ctrl+Break, closing the console, logging off and shutting
// down all ask the program to end; nothing asks it to read its settings again.

#include "platform/Signals.h"

#include <csignal>
#include <mutex>
#include <windows.h>

namespace tw::platform {

struct SignalWatch::State {
    SignalCallback callback;
};

namespace {

// Each console event as the C library's signal that stands for it.
struct ConsoleEvent {
    DWORD event;
    int signal;
    const char* name;
};
constexpr ConsoleEvent consoleEvents[] = {{CTRL_C_EVENT, SIGINT, "SIGINT"},
                                          {CTRL_BREAK_EVENT, SIGBREAK, "SIGBREAK"},
                                          {CTRL_CLOSE_EVENT, SIGTERM, "SIGTERM"},
                                          {CTRL_LOGOFF_EVENT, SIGTERM, "SIGTERM"},
                                          {CTRL_SHUTDOWN_EVENT, SIGTERM, "SIGTERM"}};

std::mutex watchMutex;
SignalWatch::State* active = nullptr; // under watchMutex

BOOL WINAPI onConsoleControl(DWORD event) {
    const ConsoleEvent* known = nullptr;
    for (const ConsoleEvent& candidate : consoleEvents)
        if (candidate.event == event)
            known = &candidate;
    if (known == nullptr)
        return FALSE;
    {
        std::lock_guard lock(watchMutex);
        if (active == nullptr)
            return FALSE; // the next handler (in the end the system's: the process ends)
        active->callback(SignalRequest::Terminate, known->signal);
    }
    if (known->signal == SIGTERM) {
        // For these events Windows ends the process as soon as the handler returns (and in any case
        // after a few seconds): waiting here gives the program that time to stop its server. The
        // thread ends with the process.
        Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

SignalWatch::SignalWatch(std::unique_ptr<State> state)
    : m_state(std::move(state)) {}

std::unique_ptr<SignalWatch> SignalWatch::start(SignalCallback callback) {
    std::lock_guard lock(watchMutex);
    if (active != nullptr || !callback)
        return nullptr;
    auto state = std::make_unique<State>();
    state->callback = std::move(callback);
    if (!SetConsoleCtrlHandler(onConsoleControl, TRUE))
        return nullptr;
    active = state.get();
    return std::unique_ptr<SignalWatch>(new SignalWatch(std::move(state)));
}

SignalWatch::~SignalWatch() {
    std::lock_guard lock(watchMutex);
    active = nullptr;
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
}

std::string signalName(int signal) {
    for (const ConsoleEvent& known : consoleEvents)
        if (known.signal == signal)
            return known.name;
    return "signal " + std::to_string(signal);
}

} // namespace tw::platform
