#pragma once
// The one check every backend makes on the texts of a start request.

#include "platform/Platform.h"

namespace tw::platform::detail {

// False when a text holds a NUL (it would cut the text short on the way to the system), or an
// environment name is empty or holds '=' (it would set some other variable).
bool acceptableTexts(const StartRequest& request);

} // namespace tw::platform::detail
