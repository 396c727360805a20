// The folder lock across processes: a helper program holds the lock of a Half-Life folder in a
// process of its own (lock_holder), and this test tries to take it, in a runtime folder of its own.
#include "TestSupport.h"
#include "core/control/ControlNames.h"
#include "core/control/FolderLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tw;

namespace {

constexpr int patience = 30000; // only guards against a hanging test

// lock_holder, holding or refused the lock of `folder` as the program `program`.
class Holder {
public:
    Holder(const QString& folder, const QString& program) {
        m_process.start(QStringLiteral(LOCK_HOLDER), {folder, program});
        m_process.waitForStarted(patience);
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(patience);
        m_answer = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~Holder() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(patience))
            m_process.kill();
    }
    QString answer() const { return m_answer; }
    qint64 pid() const { return m_process.processId(); }
    void kill() {
        m_process.kill();
        m_process.waitForFinished(patience);
    }

private:
    QProcess m_process;
    QString m_answer;
};

QString holding(const QString& program, qint64 pid) {
    return QStringLiteral("%1 (pid %2)").arg(program).arg(pid);
}

} // namespace

class tst_FolderLock : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void lockHeldElsewhereIsRefusedWithItsHolder_data();
    void lockHeldElsewhereIsRefusedWithItsHolder();
    void oldLockOfALiveHolderIsKept();
    void lockOfAKilledHolderIsTakenOver();
    void unlockedFolderIsFreeForTheNext();

private:
    QString folder(const QString& name) const { return QDir::cleanPath(m_folders.filePath(name)); }
    QTemporaryDir m_runtime;
    QTemporaryDir m_folders;
};

void tst_FolderLock::initTestCase() {
    QVERIFY(m_runtime.isValid() && m_folders.isValid());
    qputenv("TARNWICK_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QVERIFY(QDir(m_folders.path()).mkpath(QStringLiteral("HalfLife/cstrike")));
    QVERIFY(QDir(m_folders.path()).mkpath(QStringLiteral("Other")));
    if (!test::onWindows())
        QVERIFY(QFile::link(folder(QStringLiteral("HalfLife")), folder(QStringLiteral("Link"))));
}

void tst_FolderLock::lockHeldElsewhereIsRefusedWithItsHolder_data() {
    QTest::addColumn<QString>("held");  // the folder the helper locks, below the test's folders
    QTest::addColumn<QString>("asked"); // the spelling this test tries
    QTest::addColumn<bool>("links");    // the row needs symbolic links
    QTest::newRow("same spelling") << QStringLiteral("HalfLife") << QStringLiteral("HalfLife") << false;
    QTest::newRow("trailing separator") << QStringLiteral("HalfLife") << QStringLiteral("HalfLife/") << false;
    QTest::newRow("dot segments") << QStringLiteral("HalfLife") << QStringLiteral("HalfLife/cstrike/../.")
                                  << false;
    QTest::newRow("symbolic link") << QStringLiteral("HalfLife") << QStringLiteral("Link") << true;
    QTest::newRow("missing folder") << QStringLiteral("Missing/hl") << QStringLiteral("Missing/x/../hl/")
                                    << false;
}

void tst_FolderLock::lockHeldElsewhereIsRefusedWithItsHolder() {
    QFETCH(QString, held);
    QFETCH(QString, asked);
    QFETCH(bool, links);
    if (links && test::onWindows())
        QSKIP("symbolic links need rights Windows gives few users");
    const Holder holder(m_folders.filePath(held), QStringLiteral("tarnwickd"));
    QCOMPARE(holder.answer(), QStringLiteral("locked"));

    FolderLock lock(m_folders.filePath(asked), QStringLiteral("tarnwick"));
    QVERIFY(!lock.tryLock());

    QCOMPARE(lock.holderText(), holding(QStringLiteral("tarnwickd"), holder.pid()));
    QCOMPARE(lock.errorString(),
             QStringLiteral("The server of this Half-Life folder is looked after by tarnwickd (pid %1)")
                 .arg(holder.pid()));
    QVERIFY(!lock.isLocked());
    // another folder is another lock
    FolderLock other(folder(QStringLiteral("Other")), QStringLiteral("tarnwick"));
    QVERIFY(other.tryLock());
}

void tst_FolderLock::oldLockOfALiveHolderIsKept() {
    const Holder holder(folder(QStringLiteral("HalfLife")), QStringLiteral("tarnwickd"));
    QCOMPARE(holder.answer(), QStringLiteral("locked"));
    // A supervisor holds its folder for months. (Qt's own file lock keeps a live holder's lock too;
    // the stale time makes sure the lock's age never counts.)
    // On Windows a live holder keeps its lock file open, shared for reading alone: nobody else can
    // age it or write it.
    QFile lockFile(folderLockPath(runtimeFolder(), folder(QStringLiteral("HalfLife"))));
    if (test::onWindows()) {
        QVERIFY(!lockFile.open(QIODevice::ReadWrite));
    } else {
        QVERIFY(lockFile.open(QIODevice::ReadWrite));
        QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-90),
                                     QFileDevice::FileModificationTime));
        lockFile.close();
    }

    FolderLock lock(folder(QStringLiteral("HalfLife")), QStringLiteral("tarnwick"));
    QVERIFY(!lock.tryLock());
    QCOMPARE(lock.holderText(), holding(QStringLiteral("tarnwickd"), holder.pid()));
}

void tst_FolderLock::lockOfAKilledHolderIsTakenOver() {
    Holder holder(folder(QStringLiteral("HalfLife")), QStringLiteral("tarnwickd"));
    QCOMPARE(holder.answer(), QStringLiteral("locked"));
    FolderLock lock(folder(QStringLiteral("HalfLife")), QStringLiteral("tarnwick"));
    QVERIFY(!lock.tryLock());

    holder.kill(); // no chance to let go of it
    QVERIFY(QFileInfo::exists(lock.lockPath()));

    QVERIFY2(lock.tryLock(), qPrintable(lock.errorString()));
    QCOMPARE(lock.holderText(), holding(QStringLiteral("tarnwick"), QCoreApplication::applicationPid()));
    // and the next one is told who has it now
    const Holder next(folder(QStringLiteral("HalfLife")), QStringLiteral("tarnwickd"));
    QCOMPARE(
        next.answer(),
        QStringLiteral("refused: The server of this Half-Life folder is looked after by tarnwick (pid %1)")
            .arg(QCoreApplication::applicationPid()));
}

void tst_FolderLock::unlockedFolderIsFreeForTheNext() {
    FolderLock lock(folder(QStringLiteral("HalfLife")), QStringLiteral("tarnwick"));
    QVERIFY(lock.tryLock());
    QVERIFY(lock.tryLock()); // held already

    lock.unlock();

    QVERIFY(!lock.isLocked());
    const Holder next(folder(QStringLiteral("HalfLife")), QStringLiteral("tarnwickd"));
    QCOMPARE(next.answer(), QStringLiteral("locked"));
    QCOMPARE(lock.holderText(), holding(QStringLiteral("tarnwickd"), next.pid()));
}

QTEST_MAIN(tst_FolderLock)
#include "tst_FolderLock.moc"
