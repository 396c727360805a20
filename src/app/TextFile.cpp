#include "app/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace tw {

std::variant<QString, Failure> readTextFile(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return Failure{FailureKind::FileNotFound, {}};
    if (!file.open(QIODevice::ReadOnly))
        return Failure{FailureKind::CannotOpen, file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Failure{FailureKind::CannotOpen, file.errorString()};
    QStringDecoder decode(QStringConverter::System);
    return QString(decode(bytes));
}

Outcome writeTextFile(const QString& path, const QStringList& lines) {
    QStringEncoder encode(QStringConverter::System);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encode(line);
        bytes += "\r\n";
    }
    return writeFileBytes(path, bytes);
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
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Failure{FailureKind::CannotWrite, why};
    }
    if (!file.commit())
        return Failure{FailureKind::CannotWrite, file.errorString()};
    return std::nullopt;
}

} // namespace tw
