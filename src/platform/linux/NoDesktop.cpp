// The top-level windows of a program that runs without a desktop (the headless supervisor): there
// are none, and no X library is needed.
#include "platform/Platform.h"

namespace tw::platform {

std::vector<TopWindow> topLevelWindows() {
    return {};
}

} // namespace tw::platform
