#include "platform/Console.h"

namespace tw::platform {

void useParentConsole() {
    // a Linux program always has the standard output its starter gave it
}

} // namespace tw::platform
