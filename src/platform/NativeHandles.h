#pragma once
// Closing a system handle (a file descriptor on Linux, a HANDLE on Windows): one implementation per
// backend, for what the shared platform code owns.

#include "platform/Platform.h"

namespace tw::platform::detail {

void closeNativeHandle(NativeHandle handle);

} // namespace tw::platform::detail
