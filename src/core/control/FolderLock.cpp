#include "core/control/FolderLock.h"

#include "core/control/ControlNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>

namespace tw {

namespace {

// Beside the lock file, its holder's program as the holder named it, with the holder's pid so that
// a note left by an earlier holder is never taken for the current one's.
QString holderNotePath(const QString& lockPath) {
    return lockPath + QStringLiteral(".holder");
}

// The program named in the note when the note belongs to `pid`; empty otherwise.
QString notedProgram(const QString& lockPath, qint64 pid) {
    QFile note(holderNotePath(lockPath));
    if (!note.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = note.read(256).split('\n');
    if (lines.size() < 2 || lines[0] != QByteArray::number(pid))
        return {};
    return QString::fromUtf8(lines[1]).trimmed();
}

QString holderTextOf(const QString& program, qint64 pid) {
    return QStringLiteral("%1 (pid %2)").arg(program).arg(pid);
}

} // namespace

QString folderLookedAfterText(const QString& holder) {
    return QStringLiteral("The server of this Half-Life folder is looked after by ") + holder;
}

FolderLock::FolderLock(QString halfLifeFolder, QString programName)
    : m_halfLifeFolder(std::move(halfLifeFolder))
    , m_programName(std::move(programName))
    , m_lockPath(folderLockPath(runtimeFolder(), m_halfLifeFolder)) {
    if (m_lockPath.isEmpty())
        return;
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Only a holder that has ended leaves its lock: the age of the file says nothing, since a
    // supervisor holds its folder for months.
    m_lock->setStaleLockTime(0);
}

FolderLock::~FolderLock() {
    unlock();
}

bool FolderLock::tryLock() {
    if (isLocked())
        return true;
    if (!m_lock) {
        m_error = QStringLiteral("There is no private runtime folder for Tarnwick's locks.");
        return false;
    }
    if (m_lock->tryLock(0)) {
        m_error.clear();
        writeHolderNote();
        return true;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        const QString holder = holderText();
        m_error = folderLookedAfterText(holder.isEmpty() ? QStringLiteral("another program") : holder);
    } else {
        m_error = QStringLiteral("Cannot make the lock file %1.").arg(QDir::toNativeSeparators(m_lockPath));
    }
    return false;
}

bool FolderLock::isLocked() const {
    return m_lock && m_lock->isLocked();
}

void FolderLock::unlock() {
    if (!isLocked())
        return;
    QFile::remove(holderNotePath(m_lockPath));
    m_lock->unlock();
}

QString FolderLock::holderText() const {
    if (isLocked())
        return holderTextOf(m_programName, QCoreApplication::applicationPid());
    qint64 pid = 0;
    QString program;
    if (!m_lock || !m_lock->getLockInfo(&pid, nullptr, &program))
        return {};
    const QString noted = notedProgram(m_lockPath, pid);
    return holderTextOf(noted.isEmpty() ? program : noted, pid);
}

QString FolderLock::errorString() const {
    return m_error;
}

void FolderLock::writeHolderNote() const {
    // one line each, so that no name can make the note say more
    QString program = m_programName;
    program.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    QSaveFile note(holderNotePath(m_lockPath));
    if (!note.open(QIODevice::WriteOnly))
        return;
    note.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program.toUtf8() + '\n');
    note.commit(); // without the note a refused program names the holder's program file instead
}

} // namespace tw
