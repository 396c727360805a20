// The parts of a held process that are the same on every system.

#include "platform/NativeHandles.h"
#include "platform/Platform.h"

namespace tw::platform {

ProcessHandle::ProcessHandle(std::int64_t pid, NativeHandle handle, std::uint64_t startTime,
                             std::string program)
    : m_pid(pid)
    , m_startTime(startTime)
    , m_program(std::move(program)) {
    if (handle != noHandle)
        m_handle =
            std::shared_ptr<const NativeHandle>(new NativeHandle(handle), [](const NativeHandle* owned) {
                detail::closeNativeHandle(*owned);
                delete owned;
            });
}

} // namespace tw::platform
