#pragma once
// Owns one file descriptor and closes it at the end of its scope.

#include <unistd.h>
#include <utility>

namespace tw::platform::linux_backend {

class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Closes the descriptor held, if any, and takes `fd` instead.
    void reset(int fd) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }
    // Hands the descriptor over; this object no longer closes it.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace tw::platform::linux_backend
