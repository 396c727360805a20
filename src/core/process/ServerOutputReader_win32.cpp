// Windows: anonymous pipes cannot be waited on, so a thread of its own reads the pipe and hands
// what it read to the window's thread through queued signals.
#include "core/process/ServerOutputReader.h"

#include <QThread>
#include <atomic>
#include <windows.h>

namespace tw {

namespace {

// Reads the duplicated pipe handle on a thread of its own and closes that handle when destroyed.
// What it reads and the pipe's close leave through signals.
class PipeThread final : public QThread {
    Q_OBJECT
public:
    explicit PipeThread(HANDLE pipe)
        : m_pipe(pipe) {}
    ~PipeThread() override {
        if (m_pipe)
            CloseHandle(m_pipe);
    }

    // Ends a ReadFile that waits for a server that writes nothing, then the thread.
    void finish() {
        // Set before cancelling, so a ReadFile that is cut short ends the loop without a
        // pipeClosed signal.
        m_stopping = true;
        // Only a thread that has already stored its own handle can be cancelled. The loop also
        // checks m_stopping before each read.
        if (HANDLE self = m_self.load())
            CancelSynchronousIo(self);
        wait();
        // The exchange leaves m_self null, so the thread handle is closed once only.
        if (HANDLE self = m_self.exchange(nullptr))
            CloseHandle(self);
    }

signals:
    void chunk(const QByteArray& bytes);
    void pipeClosed();

protected:
    void run() override {
        HANDLE self = nullptr;
        // GetCurrentThread gives a pseudo-handle that is valid only inside this thread. The
        // duplicate is a real handle that finish can pass to CancelSynchronousIo from another
        // thread.
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        m_self.store(self);
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        while (m_pipe && !m_stopping) {
            DWORD read = 0;
            if (!ReadFile(m_pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) ||
                read == 0)
                break;
            // left copies just the bytes read, so the buffer is reused for the next ReadFile while
            // the queued copy travels.
            emit chunk(buffer.left(static_cast<qsizetype>(read)));
        }
        // After finish nothing is told, since the reader is being destroyed.
        if (!m_stopping)
            emit pipeClosed();
    }

private:
    HANDLE m_pipe;
    std::atomic<bool> m_stopping{false};
    std::atomic<HANDLE> m_self{nullptr};
};

} // namespace

struct ServerOutputReader::Backend {
    PipeThread* thread = nullptr;
};

ServerOutputReader::ServerOutputReader(std::intptr_t output, QObject* parent)
    : QObject(parent)
    , m_backend(std::make_unique<Backend>()) {
    HANDLE own = nullptr;
    // The thread reads and closes its own duplicate, so the caller may close its handle at any
    // time.
    DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(output), GetCurrentProcess(), &own, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
    m_backend->thread = new PipeThread(own);
    connect(m_backend->thread, &PipeThread::chunk, this, &ServerOutputReader::received, Qt::QueuedConnection);
    connect(m_backend->thread, &PipeThread::pipeClosed, this, &ServerOutputReader::ended,
            Qt::QueuedConnection);
    m_backend->thread->start();
}

ServerOutputReader::~ServerOutputReader() {
    // The thread must have ended before it is deleted; finish waits for that.
    m_backend->thread->finish();
    delete m_backend->thread;
}

} // namespace tw

#include "ServerOutputReader_win32.moc"
