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
    // one pass over the whole text: an encoder keeps a half character (a line cut inside a surrogate
    // pair) for its next call, which would put its replacement at the start of the following line
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    QStringEncoder encode(QStringConverter::System);
    return writeFileBytes(path, encode(text));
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
    // the bytes sit in the device's buffer until flushed: a full disk only shows here, and commit()
    // would not notice it but rename the short temporary file over the old one
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Failure{FailureKind::CannotWrite, why};
    }
    if (!file.commit())
        return Failure{FailureKind::CannotWrite, file.errorString()};
    return std::nullopt;
}

} // namespace tw
