#pragma once
// Being told that the program is asked to end or to read its settings again. Linux: SIGTERM and
// SIGINT ask it to end, SIGHUP to read its settings again. Windows: the console's Ctrl+C and
// Ctrl+Break, closing the console, logging off and shutting down ask it to end; there is no
// request to read the settings again. No Qt.

#include <functional>
#include <memory>
#include <string>

namespace tw::platform {

enum class SignalRequest { Terminate, Reload };

// Called once for each signal received, in the order they came, on a thread of the platform layer
// (never inside a signal handler, never on the thread that started the watch): `signal` is the C
// library's number: SIGTERM, SIGINT or SIGHUP on Linux; on Windows SIGINT for Ctrl+C, SIGBREAK for
// Ctrl+Break and SIGTERM for closing the console, logging off or shutting down. It must return soon
// (hand the news on to the thread that acts on it).
using SignalCallback = std::function<void(SignalRequest request, int signal)>;

// While a watch exists, the signals above no longer end the program: each is reported to the
// callback instead. Children started by startProgram/startProcess do not inherit this (they start
// with every signal at its default).
class SignalWatch {
public:
    // Starts watching. Nothing when a watch exists already in this process (there is one set of
    // signal handlers) or the system refused.
    static std::unique_ptr<SignalWatch> start(SignalCallback callback);
    // Gives the signals back the handling they had before the watch started. Once it returns the
    // callback is not called again; a signal that came in meanwhile and was not yet reported is
    // dropped.
    ~SignalWatch();
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

    struct State; // one per system

private:
    explicit SignalWatch(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

// "SIGTERM", "SIGINT", "SIGHUP" (Linux), "SIGBREAK" (Windows); "signal N" for other numbers.
std::string signalName(int signal);

} // namespace tw::platform
