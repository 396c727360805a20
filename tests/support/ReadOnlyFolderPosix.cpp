// ReadOnlyFolder on POSIX systems: a read-only tmpfs as root, a folder without write permission
// otherwise.
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <unistd.h>

namespace tw::test {

namespace {
// Success needs all three: the program finished within ten seconds, exited normally and returned
// exit code 0.
bool run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder(const std::map<QString, QByteArray>& files) {
    // Permission bits do not stop root, so only a read-only mount keeps root from changing the
    // files.
    const bool root = ::geteuid() == 0;
    if (root) {
        if (!run(QStringLiteral("mount"),
                 {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                  QStringLiteral("size=256k"), QStringLiteral("tarnwick-test"), path()})) {
            // With no mount, files would go into an ordinary folder that root could still change,
            // so construction stops here with the reason.
            m_problem = QStringLiteral("cannot mount a tmpfs here");
            return;
        }
        m_mounted = true;
    }
    // The files are written before locking, while the folder or the fresh tmpfs is still writable.
    for (const auto& [name, bytes] : files)
        writeFile(path() + QLatin1Char('/') + name, bytes);
    const bool locked =
        root ? run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), path()})
             : QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!locked)
        m_problem = QStringLiteral("cannot make the folder read-only");
}

// The lock is undone here so that QTemporaryDir can remove the folder when m_dir is destroyed
// after this body.
ReadOnlyFolder::~ReadOnlyFolder() {
    if (m_mounted)
        run(QStringLiteral("umount"), {path()});
    else
        QFile::setPermissions(path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace tw::test
