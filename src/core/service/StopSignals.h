#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace tw {

namespace platform {
class SignalWatch;
}

// Tells a program without a window that it is asked to end or to read its settings again, as
// signals on the thread the object lives in. Linux: SIGTERM and SIGINT ask it to end, SIGHUP to
// read its settings again. Windows: the console's Ctrl+C (SIGINT), Ctrl+Break (SIGBREAK), closing
// the console, logging off and shutting down (SIGTERM) ask it to end; nothing asks for a reload.
// While it exists these no longer end the program by themselves: the program decides. Once it is
// destroyed they have their earlier effect again.
//
// There is one set of signal handlers in a process, so one StopSignals watches at a time: a second
// one made while the first exists watches nothing (isWatching() is false).
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // False when another StopSignals watches already or the system refused.
    bool isWatching() const { return m_watch != nullptr; }

    // "SIGTERM", "SIGINT", "SIGHUP", "SIGBREAK" (Windows); "signal N" for other numbers.
    static QString signalName(int signal);

signals:
    // Each time the program is asked to end, also again while it is already stopping.
    void terminateRequested(int signal);
    void reloadRequested();

private:
    std::unique_ptr<platform::SignalWatch> m_watch;
};

} // namespace tw
