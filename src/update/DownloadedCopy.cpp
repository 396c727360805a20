#include "update/DownloadedCopy.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace tw {

QString downloadedCopyPath(const QString& halfLifePath) {
    return halfLifePath + QStringLiteral("/TWVersion.txt");
}

Outcome writeBytesFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo target(path);
    // no write bit at all means read-only, even for an administrator who could replace it; the
    // "user" bit is left out because it reports what the current user may do, not the file's mode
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
