#pragma once

#include "core/files/ErrorControl.h"
#include "core/text/TextFileFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <variant>

namespace tw {

// No file the launcher reads is anywhere near this size; a larger one is refused unread.
inline constexpr qint64 largestReadableFile = 16 * 1024 * 1024;

// Reads a whole file. Fails with FileNotFound when it does not exist, and CannotOpen when it cannot
// be read or is larger than largestReadableFile (the detail names the file).
std::variant<QByteArray, Failure> readFileBytes(const QString& path);

// What a file held when the launcher read it or last wrote it, compared before the file is
// replaced, so that a change made on disk meanwhile is not overwritten unseen. It is the content's
// SHA-256, not the size and time: a change within one tick of the clock counts too.
class FileStamp {
public:
    // Not known: nothing is compared.
    FileStamp() = default;
    // There was no file.
    static FileStamp absent();
    // The file held `bytes`.
    static FileStamp of(QByteArrayView bytes);

    bool isKnown() const { return m_state != State::Unknown; }
    // Whether a file holding `bytes` (nullptr: there is no file) is the one stamped.
    bool matches(const QByteArray* bytes) const;
    bool operator==(const FileStamp&) const = default;

private:
    enum class State { Unknown, Absent, Present };
    State m_state = State::Unknown;
    QByteArray m_digest;
};

// Reads a whole text file, decoded by the rule of decodeText; `format` receives how it was stored,
// so that writeTextFile can store it the same way, and `stamp` what it held.
std::variant<QString, Failure> readTextFile(const QString& path, TextFormat* format = nullptr,
                                            FileStamp* stamp = nullptr);

// What a replacement does when the file on disk is not the one its stamp describes.
enum class ChangedOnDisk {
    Refuse,       // leave it and fail with FailureKind::ChangedOnDisk, for the operator to decide
    KeepAsBackup, // replace it, keeping what is on disk as path + ".bak" (the operator agreed)
};

// Checks of a replacement beyond the rules every write follows.
struct ReplaceChecks {
    // In: what the file held when it was read (not known: not compared). Out, after a successful
    // write: what it holds now.
    FileStamp* stamp = nullptr;
    ChangedOnDisk whenChanged = ChangedOnDisk::Refuse;
    // Says from the old file's bytes whether they are first kept as path + ".bak".
    std::function<bool(const QByteArray& oldBytes)> keepBackup;
    // The file holds a secret: readable and writable by its owner alone (platform::FileReplacement).
    bool ownerOnly = false;
};

// Replaces a text file whole: `lines` in `format` (by default UTF-8 with CR LF), by the rules of
// writeFileBytes. Text with a character the format cannot store is refused (the detail names it
// and the file).
Outcome writeTextFile(const QString& path, const QStringList& lines, const TextFormat& format = {},
                      const ReplaceChecks& checks = {});

// Replaces a file whole with exactly `bytes`. The bytes go to a temporary file in the same folder,
// which is flushed to disk and renamed over the old one, and the folder is synced after the rename:
// any failure leaves the old file as it was, and the save survives a power cut. The new file and a
// ".bak" copy keep the old one's permission bits and group (and, for an administrator, its owner).
// Refused, leaving the old file: a read-only file; in a folder other users can write, a symbolic
// link or a file of another user (CannotWrite, the detail says why); a file whose content is not
// what `checks.stamp` says (ChangedOnDisk), unless `checks.whenChanged` says to keep it as ".bak".
Outcome writeFileBytes(const QString& path, const QByteArray& bytes, const ReplaceChecks& checks = {});

} // namespace tw
