#pragma once
// What /proc tells about one process: its state and start time (/proc/PID/stat) and whether it
// belongs to the launcher's own user (/proc/PID/status).

#include <cstdint>
#include <optional>

namespace tw::platform::linux_backend {

struct ProcStat {
    char state = '\0';           // "R", "S", "Z" ...
    std::uint64_t startTime = 0; // clock ticks after boot
    bool ended() const { return state == 'Z' || state == 'X' || state == 'x'; }
};

// Nothing when there is no such process.
std::optional<ProcStat> readProcStat(std::int64_t pid);

// True when the process's real and effective user ids are the launcher's effective user id. Read
// from /proc/PID/status, not from the owner of /proc/PID, which a process can hand to root by
// making itself non-dumpable.
bool ownedByLauncherUser(std::int64_t pid);

} // namespace tw::platform::linux_backend
