#pragma once
// Owns one kernel handle and closes it at the end of its scope.

#include <windows.h>

namespace tw::platform::win32_backend {

class UniqueHandle {
public:
    explicit UniqueHandle(HANDLE handle)
        : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~UniqueHandle() {
        if (m_handle != nullptr)
            CloseHandle(m_handle);
    }
    UniqueHandle(UniqueHandle&& other) noexcept
        : m_handle(other.release()) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    // Hands the handle over; this object no longer closes it.
    HANDLE release() {
        HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    HANDLE m_handle;
};

} // namespace tw::platform::win32_backend
