#pragma once
// File services the launcher's writers need beyond what Qt offers. No Qt; UTF-8 paths.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tw::platform {

// What to do with the file a replacement finds, once its bytes have been looked at.
enum class OldFileUse {
    Replace,              // replace it
    ReplaceKeepingBackup, // first keep its bytes beside it (name + backup suffix), then replace it
    Leave,                // leave it as it is and write nothing
};

struct FileReplacement {
    std::string folder;     // the folder that holds the file
    std::string name;       // the file's name in it: one path piece
    std::string_view bytes; // the new content
    // Called with the old file's bytes (nullptr when there is no old file), read through the same
    // checked handle the replacement works on. Without it the old file is replaced unread.
    std::function<OldFileUse(const std::string* oldBytes)> decide;
    std::string backupSuffix = ".bak";
    std::size_t largestOldFile = 16 * 1024 * 1024; // a larger old file is not read: Failed
    // The file holds a secret: on Linux the new file and its backup keep only the owner's
    // permission bits (read and write for no one else, from the moment they are created). Windows
    // files take the access rules of their folder, the user's own for the launcher's files.
    bool ownerOnly = false;
};

enum class ReplaceError {
    None,
    FolderNotFound, // the folder does not exist
    ReadOnly,       // the file is read-only (no write bit, or not writable by this user)
    Refused,        // replacing it would not be safe here; the detail says why
    Left,           // `decide` said Leave
    Failed,         // the system refused a step; the detail gives its words
};

struct ReplaceResult {
    ReplaceError error = ReplaceError::None;
    std::string detail;
};

// Replaces a file whole and durably: the new bytes go to a temporary file in the same folder, which
// is flushed to disk and renamed over the old one, and the folder is synced after the rename, so
// any failure (or a power cut) leaves either the old file or the new one. The new file, and a
// backup, get the old file's permission bits, and its group where the process may set it (its
// owner too for an administrator); where the group cannot be kept they get no group permission.
//
// Every step works relative to the folder, opened once. In a folder that other users can write
// (owned by another user, or with a group or other write bit), a symbolic link is refused, never
// followed, and so is a file owned by another user: either could have been planted to make the
// launcher write, or give its permissions to, a file elsewhere. In the launcher's own folder a
// link is followed and the file it points to is replaced under the same rules. On Windows, whose
// files take their access rules from the folder, a link (any reparse point) is always refused.
ReplaceResult replaceFile(const FileReplacement& replacement);

// The code page of 8-bit text files: 1252 (Windows-1252), or on Windows the ANSI code page.
unsigned eightBitCodePage();

} // namespace tw::platform
