// Linux: the pipe's read end is non-blocking; a QSocketNotifier says when there is something.
#include "core/process/ServerOutputReader.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace tw {

namespace {
// Read per wake-up at most this much, so an endless writer cannot starve the window's events;
// the notifier fires again at once while more is waiting.
constexpr qsizetype maxBytesPerWakeUp = 1024 * 1024;
} // namespace

struct ServerOutputReader::Backend {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QByteArray buffer; // taken when output comes, and handed on whole when much came at once
    ~Backend() {
        delete notifier; // before the descriptor it watches is closed
        if (fd >= 0)
            ::close(fd);
    }
};

ServerOutputReader::ServerOutputReader(std::intptr_t output, QObject* parent)
    : QObject(parent)
    , m_backend(std::make_unique<Backend>()) {
    m_backend->fd = ::fcntl(static_cast<int>(output), F_DUPFD_CLOEXEC, 0);
    if (m_backend->fd < 0) {
        // nothing to read from: the run simply has no output
        QMetaObject::invokeMethod(this, &ServerOutputReader::ended, Qt::QueuedConnection);
        return;
    }
    m_backend->notifier = new QSocketNotifier(m_backend->fd, QSocketNotifier::Read);
    connect(m_backend->notifier, &QSocketNotifier::activated, this, [this] {
        // read into the reader's own buffer, then hand on exactly what came: a copy when little
        // came, the buffer itself when much did
        QByteArray& buffer = m_backend->buffer;
        if (buffer.isEmpty())
            buffer.resize(maxBytesPerWakeUp);
        qsizetype size = 0;
        bool atEnd = false;
        while (size < buffer.size()) {
            const ssize_t n = ::read(m_backend->fd, buffer.data() + size, size_t(buffer.size() - size));
            if (n > 0) {
                size += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            atEnd = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        if (atEnd)
            m_backend->notifier->setEnabled(false);
        if (size >= buffer.size() / 4) {
            // much came: the buffer itself is handed on, and the next wake-up takes a new one
            buffer.truncate(size);
            emit received(std::exchange(buffer, QByteArray()));
        } else if (size > 0) {
            emit received(buffer.first(size));
        }
        if (atEnd)
            emit ended();
    });
}

ServerOutputReader::~ServerOutputReader() = default;

} // namespace tw
