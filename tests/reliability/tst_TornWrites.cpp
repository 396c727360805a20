// A writer killed at random moments while it saves server.cfg, mapcycle.txt and motd.txt with the
// launcher's writers: afterwards every file holds exactly one whole generation, never a torn or
// empty one. TARNWICK_TORN_KILLS changes the number of kills (the soak script raises it).
#include "TestSupport.h"
#include "TornWriteContents.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <random>
#include <thread>

using namespace tw;
using namespace tw::test;

namespace {

int killCount() {
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("TARNWICK_TORN_KILLS", &ok);
    return ok && fromEnvironment > 0 ? fromEnvironment : 300;
}

// The bytes of each file for both generations, as the launcher's writers produce them.
std::map<QString, std::array<QByteArray, 2>> referenceFiles() {
    std::map<QString, std::array<QByteArray, 2>> files;
    for (int generation : {0, 1}) {
        QTemporaryDir folder;
        if (const Outcome failure = saveGeneration(folder.path(), generation))
            qFatal("cannot write the reference files: %s", qPrintable(failure->description()));
        for (const QString& name : tornWriteFileNames())
            files[name][std::size_t(generation)] = readFile(folder.filePath(name));
    }
    return files;
}

} // namespace

class tst_TornWrites : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLeavesWholeFiles();
};

void tst_TornWrites::killedWriterLeavesWholeFiles() {
    const auto references = referenceFiles();
    for (const auto& [name, generations] : references)
        QVERIFY2(!generations[0].isEmpty() && generations[0] != generations[1], qPrintable(name));

    QTemporaryDir folder;
    QVERIFY(!saveGeneration(folder.path(), 0));
    std::mt19937 random(20240501);
    std::uniform_int_distribution<int> pauseMicroseconds(0, 30000);
    int leftovers = 0;

    const int kills = killCount();
    for (int kill = 0; kill < kills; ++kill) {
        QProcess writer;
        writer.start(QStringLiteral(TORN_WRITER), {folder.path()});
        QVERIFY2(writer.waitForReadyRead(60000), qPrintable(writer.errorString()));
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicroseconds(random)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit); // killed while still saving

        for (const auto& [name, generations] : references) {
            const QByteArray now = readFile(folder.filePath(name));
            QVERIFY2(
                now == generations[0] || now == generations[1],
                qPrintable(
                    QStringLiteral("kill %1 left %2 torn: %3 bytes").arg(kill).arg(name).arg(now.size())));
        }
        const QStringList entries = QDir(folder.path()).entryList(QDir::Files);
        leftovers = int(entries.size()) - int(references.size());
    }
    // a kill between creating the temporary file and renaming it leaves that file behind, unused
    qInfo("%d kills; %d unfinished temporary files left beside the saved files", kills, leftovers);
}

QTEST_MAIN(tst_TornWrites)
#include "tst_TornWrites.moc"
