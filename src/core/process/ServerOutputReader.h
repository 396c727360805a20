#pragma once

#include <QByteArray>
#include <QObject>
#include <cstdint>
#include <memory>

namespace tw {

// Reads a started server's captured output (its stdout and stderr on one pipe) as it comes,
// without ever blocking the window, and fast enough that the server never waits on a full pipe.
// Linux watches the non-blocking descriptor with a QSocketNotifier; Windows reads on a thread.
// The reader works on a duplicate of the handle it is given, so the owner may close its own at
// any time (the server's last lines are still read); the duplicate is closed with the reader.
class ServerOutputReader final : public QObject {
    Q_OBJECT
public:
    // `output`: the pipe's read end (a file descriptor on Linux, a HANDLE on Windows).
    explicit ServerOutputReader(std::intptr_t output, QObject* parent = nullptr);
    ~ServerOutputReader() override;

signals:
    // Output as it arrived, in order; no line structure is assumed.
    void received(const QByteArray& bytes);
    // The server's side of the pipe is closed: every process that held it has ended.
    void ended();

private:
    struct Backend;
    std::unique_ptr<Backend> m_backend;
};

} // namespace tw
