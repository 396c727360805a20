/*
 * Mounts a tmpfs of a chosen size on a temporary folder so a test can run out of space, then fills
 * and frees it. The destructor unmounts only what the constructor mounted.
 */
#include "SmallDisk.h"

#include <QFile>
#include <QProcess>
#include <unistd.h>

namespace tw::test {

namespace {
// True only when the program exits normally with code 0 within 30 seconds. A timeout counts as
// failure.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
} // namespace

// Any failure leaves m_mounted false and sets m_problem, so the destructor skips umount.
SmallDisk::SmallDisk(int kilobytes) {
    if (::geteuid() != 0) {
        m_problem = QStringLiteral("mounting a small tmpfs needs an administrator");
        return;
    }
    const QString size = QStringLiteral("size=%1k").arg(kilobytes);
    if (!run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       size, QStringLiteral("tarnwick-small-disk"), path()})) {
        m_problem = QStringLiteral("mounting a small tmpfs is not permitted here");
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk() {
    if (m_mounted)
        run(QStringLiteral("umount"), {path()});
}

QString SmallDisk::fillerPath() const {
    return path() + QStringLiteral("/filler");
}

bool SmallDisk::fill() {
    QFile filler(fillerPath());
    // Unbuffered makes each write reach the disk at once, so a short write shows the disk is full.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // large pieces first, then single bytes until the last page is taken
    for (const qsizetype piece : {qsizetype(64 * 1024), qsizetype(1)}) {
        const QByteArray bytes(piece, 'x');
        while (filler.write(bytes) == piece) {
        }
    }
    // True only if one more byte is refused after both loops.
    return filler.write("x", 1) != 1;
}

void SmallDisk::release() {
    QFile::remove(fillerPath());
}

} // namespace tw::test
