#include "core/files/TextFile.h"

#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tw {

namespace {

Failure tooLarge(const QString& path) {
    return Failure{FailureKind::CannotOpen, QStringLiteral("%1 is larger than %2 MiB")
                                                .arg(QDir::toNativeSeparators(path))
                                                .arg(largestReadableFile / (1024 * 1024))};
}

std::string nativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace

std::variant<QByteArray, Failure> readFileBytes(const QString& path) {
    const QFileInfo info(path);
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
    if (bytes.size() > largestReadableFile)
        return tooLarge(path);
    return bytes;
}

std::variant<QString, Failure> readTextFile(const QString& path, TextFormat* format) {
    auto bytes = readFileBytes(path);
    if (auto* failure = std::get_if<Failure>(&bytes))
        return *failure;
    DecodedText decoded = decodeText(std::get<QByteArray>(bytes));
    if (format)
        *format = decoded.format;
    return std::move(decoded.text);
}

Outcome writeTextFile(const QString& path, const QStringList& lines, const TextFormat& format) {
    const auto bytes = encodeLines(lines, format);
    if (const auto* refused = std::get_if<UnencodableCharacter>(&bytes)) {
        return Failure{FailureKind::CannotWrite,
                       QStringLiteral("the character %1 cannot be stored in %2, which is in %3; "
                                      "nothing was written")
                           .arg(describeCharacter(refused->character), QDir::toNativeSeparators(path),
                                encodingName(format.encoding))};
    }
    return writeFileBytes(path, std::get<QByteArray>(bytes));
}

Outcome writeFileBytes(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    // a file without any write bit is read-only even for an administrator, who could replace it;
    // the "user" bit is left out: it tells what the current user may do, not the file's own mode
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (target.exists() && (!target.isWritable() || !(target.permissions() & anyWrite)))
        return Failure{FailureKind::CannotWrite, QStringLiteral("the file is read-only")};
    if (!target.absoluteDir().exists())
        return Failure{FailureKind::FolderNotFound, {}};

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure{FailureKind::CannotWrite, file.errorString()};
    if (target.exists() && !platform::copyModeAndOwner(nativePath(path), file.handle())) {
        file.cancelWriting();
        return Failure{FailureKind::CannotWrite,
                       QStringLiteral("the permissions of the old file cannot be given to the new one")};
    }
    // the bytes sit in the device's buffer until flushed: a full disk only shows here, and commit()
    // would not notice it but rename the short temporary file over the old one
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Failure{FailureKind::CannotWrite, why};
    }
    if (!file.commit())
        return Failure{FailureKind::CannotWrite, file.errorString()};
    // the rename is on disk only once the folder's entries are
    if (!platform::syncFolder(nativePath(target.absolutePath())))
        return Failure{FailureKind::CannotWrite,
                       QStringLiteral("the file was replaced, but its folder could not be synced to disk")};
    return std::nullopt;
}

} // namespace tw
