#pragma once
// Bookkeeping of the programs this process started, so that none of them lingers as a zombie.
//
// The launcher installs no SIGCHLD handler (Qt owns signal handling in its process). Instead every
// started pid is remembered here and collected with waitpid(pid, WNOHANG) whenever the platform
// layer looks at processes or ends one. Only remembered pids are ever waited for, so children that
// other code (QProcess and the like) started are left alone, and a child is collected only once:
// it is forgotten as soon as it has been.

#include <sys/types.h>

namespace tw::platform::linux_backend {

void rememberChild(pid_t pid);

// Collects every remembered child that has ended.
void reapChildren();

// Collects this one child if it has ended. True when it has ended: collected now, or not
// remembered (any more), i.e. collected before.
bool reapChild(pid_t pid);

// After a remembered child was sent SIGKILL: waits (briefly, bounded) until it has ended and
// collects it, so it no longer shows among the running processes. Unknown pids are ignored.
void reapKilledChild(pid_t pid);

} // namespace tw::platform::linux_backend
