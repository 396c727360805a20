#pragma once
// File services the launcher's writers need beyond what Qt offers. No Qt; UTF-8 paths.

#include <string>

namespace tw::platform {

// Gives the open file `descriptor` (the replacement being written) the permission bits of the file
// at `existingPath`, and, when the process may change them (as root), its owner and group. False
// when the old file cannot be examined or the new one not changed. Where files carry no such
// bits, nothing is done and the result is true.
bool copyModeAndOwner(const std::string& existingPath, int descriptor);

// Makes a rename inside `folder` durable by flushing the folder's entries to disk. False when the
// folder cannot be synced; true where the system offers no such step.
bool syncFolder(const std::string& folder);

// The code page of 8-bit text files: 1252 (Windows-1252), or on Windows the ANSI code page.
unsigned eightBitCodePage();

} // namespace tw::platform
