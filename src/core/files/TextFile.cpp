/*
 * Reads files whole under a size cap and replaces them whole through platform::replaceFile, with
 * SHA-256 stamps tying each write to what a read saw. readTextFile takes the bytes from
 * readFileBytes, stamps the raw bytes and then decodes them. writeTextFile encodes the lines and
 * hands the bytes to writeFileBytes, which builds the replacement request and turns the platform
 * result into a Failure. A stamp passed in ReplaceChecks is compared with the old file's bytes
 * inside the request's decide callback, and after a successful write it is set to the new bytes,
 * so the same stamp can guard the next write.
 */
#include "core/files/TextFile.h"

#include "platform/Files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tw {

namespace {

// The limit is reported in whole MiB: 16 * 1024 * 1024 / (1024 * 1024) gives 16. The size check
// before opening and the check after reading share this message.
Failure tooLarge(const QString& path) {
    return Failure{FailureKind::CannotOpen, QStringLiteral("%1 is larger than %2 MiB")
                                                .arg(QDir::toNativeSeparators(path))
                                                .arg(largestReadableFile / (1024 * 1024))};
}

} // namespace

std::variant<QByteArray, Failure> readFileBytes(const QString& path) {
    const QFileInfo info(path);
    // A folder fails here like a missing path, as FileNotFound with an empty detail, because
    // isFile is false for both.
    if (!info.isFile())
        return Failure{FailureKind::FileNotFound, {}};
    if (info.size() > largestReadableFile)
        return tooLarge(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure{FailureKind::CannotOpen, file.errorString()};
    // the file may have grown since it was measured
    QByteArray bytes = file.read(largestReadableFile + 1);
    if (file.error() != QFileDevice::NoError)
        return Failure{FailureKind::CannotOpen, file.errorString()};
    // Reading at most one byte past the limit is enough to catch growth: a file that reached 16
    // MiB + 10 bytes yields 16 MiB + 1 bytes here and is refused.
    if (bytes.size() > largestReadableFile)
        return tooLarge(path);
    return bytes;
}

FileStamp FileStamp::absent() {
    FileStamp stamp;
    stamp.m_state = State::Absent;
    return stamp;
}

FileStamp FileStamp::of(QByteArrayView bytes) {
    FileStamp stamp;
    stamp.m_state = State::Present;
    stamp.m_digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return stamp;
}

// An Unknown stamp matches anything, including no file, so a caller without a stamp never blocks a
// write. Absent matches only a missing file, so an existing empty file does not match it. Present
// matches only bytes with the same digest.
bool FileStamp::matches(const QByteArray* bytes) const {
    switch (m_state) {
    case State::Unknown:
        return true;
    case State::Absent:
        return bytes == nullptr;
    case State::Present:
        break;
    }
    return bytes && QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256) == m_digest;
}

std::variant<QString, Failure> readTextFile(const QString& path, TextFormat* format, FileStamp* stamp) {
    auto bytes = readFileBytes(path);
    if (auto* failure = std::get_if<Failure>(&bytes)) {
        // Only FileNotFound gives an Absent stamp. Any other failure leaves the stamp Unknown, so
        // a later write is not compared against content that was never seen.
        if (stamp)
            *stamp = failure->kind == FailureKind::FileNotFound ? FileStamp::absent() : FileStamp();
        return *failure;
    }
    // The stamp is taken from the bytes as stored, before decoding, so matches later compares disk
    // content and not decoded text.
    if (stamp)
        *stamp = FileStamp::of(std::get<QByteArray>(bytes));
    DecodedText decoded = decodeText(std::get<QByteArray>(bytes));
    if (format)
        *format = decoded.format;
    return std::move(decoded.text);
}

Outcome writeTextFile(const QString& path, const QStringList& lines, const TextFormat& format,
                      const ReplaceChecks& checks) {
    const auto bytes = encodeLines(lines, format);
    // Encoding comes before anything touches the disk, so an unencodable character fails without
    // creating a temporary file.
    if (const auto* refused = std::get_if<UnencodableCharacter>(&bytes)) {
        return Failure{FailureKind::CannotWrite,
                       QStringLiteral("the character %1 cannot be stored in %2, which is in %3; "
                                      "nothing was written")
                           .arg(describeCharacter(refused->character), QDir::toNativeSeparators(path),
                                encodingName(format.encoding))};
    }
    return writeFileBytes(path, std::get<QByteArray>(bytes), checks);
}

Outcome writeFileBytes(const QString& path, const QByteArray& bytes, const ReplaceChecks& checks) {
    const QFileInfo target(path);
    platform::FileReplacement request;
    request.folder = QDir::toNativeSeparators(target.absolutePath()).toStdString();
    request.name = target.fileName().toStdString();
    request.bytes = std::string_view(bytes.constData(), std::size_t(bytes.size()));
    request.largestOldFile = std::size_t(largestReadableFile);
    request.ownerOnly = checks.ownerOnly;
    // With neither a known stamp nor a keepBackup callback, decide stays empty and the request
    // carries no decision callback.
    const bool compared = checks.stamp && checks.stamp->isKnown();
    if (compared || checks.keepBackup) {
        // old is null when there is no file. A change under Refuse leaves the file. A change under
        // KeepAsBackup, or a yes from keepBackup, keeps a backup, but only when an old file
        // exists. For example, with a Present stamp, no file on disk and KeepAsBackup, changed is
        // true, old is null, and the result is a plain Replace.
        request.decide = [&checks, compared](const std::string* old) {
            const QByteArray oldBytes =
                old ? QByteArray::fromRawData(old->data(), qsizetype(old->size())) : QByteArray();
            const bool changed = compared && !checks.stamp->matches(old ? &oldBytes : nullptr);
            if (changed && checks.whenChanged == ChangedOnDisk::Refuse)
                return platform::OldFileUse::Leave;
            if (old && (changed || (checks.keepBackup && checks.keepBackup(oldBytes))))
                return platform::OldFileUse::ReplaceKeepingBackup;
            return platform::OldFileUse::Replace;
        };
    }
    const platform::ReplaceResult result = platform::replaceFile(request);
    const QString detail = QString::fromStdString(result.detail);
    switch (result.error) {
    case platform::ReplaceError::None:
        // On success the stamp becomes the new content, so the next write through the same checks
        // is compared against what was just written.
        if (checks.stamp)
            *checks.stamp = FileStamp::of(bytes);
        return std::nullopt;
    case platform::ReplaceError::FolderNotFound:
        return Failure{FailureKind::FolderNotFound, detail};
    case platform::ReplaceError::ReadOnly:
        return Failure{FailureKind::CannotWrite, QStringLiteral("the file is read-only")};
    // The old file left in place is reported as ChangedOnDisk with no detail, the failure that a
    // Refuse decision stands for.
    case platform::ReplaceError::Left:
        return Failure{FailureKind::ChangedOnDisk, {}};
    // Refused and Failed both become CannotWrite and carry the platform's detail text.
    case platform::ReplaceError::Refused:
    case platform::ReplaceError::Failed:
        break;
    }
    return Failure{FailureKind::CannotWrite, detail};
}

} // namespace tw
