// Hostile texts in the fields that make up the server's command line reach the real stand-in
// server as exactly the arguments typed, and nothing else is run: no shell, no second program,
// no file made by a command hidden in a text. Extends tests/process (which covers a Half-Life
// folder full of shell characters with plain values) to every field at once and one at a time.
#include "LauncherUnderTest.h"
#include "StandinChildren.h"
#include "StandinLog.h"
#include "StandinRecords.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace tw;
using namespace tw::test;

namespace {

constexpr int patience = 30000; // only guards against a hanging test

// "MARK" in a row's texts stands for a file that only a command hidden in the text would make. A
// folder name cannot hold a path, so its commands make "injected" in whatever folder they run in.
QString withMarker(QString text, const QString& marker) {
    return text.replace(QStringLiteral("MARK"), marker);
}

QStringList markersMade(const QString& marker, const LauncherUnderTest& launcher) {
    QStringList made;
    for (const QString& candidate : QStringList{marker, QDir::current().filePath(QStringLiteral("injected")),
                                                launcher.halfLife() + QStringLiteral("/injected"),
                                                launcher.root() + QStringLiteral("/injected")})
        if (QFile::exists(candidate))
            made << candidate;
    return made;
}

} // namespace

class tst_Injection : public QObject {
    Q_OBJECT
private slots:
    void hostileTextsArriveAsTyped_data();
    void hostileTextsArriveAsTyped();
};

void tst_Injection::hostileTextsArriveAsTyped_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("heapSize");

    const QString plainFolder = QStringLiteral("Half Life");
    QTest::newRow("port") << plainFolder << QStringLiteral("27015; touch MARK") << QStringLiteral("de_dust2")
                          << QString();
    QTest::newRow("map") << plainFolder << QStringLiteral("27015")
                         << QStringLiteral("de_dust2\" && touch MARK && echo \"$(touch MARK)") << QString();
    // the heap-size box takes six characters
    QTest::newRow("heap size") << plainFolder << QStringLiteral("27015") << QStringLiteral("de_dust2")
                               << QStringLiteral("`id`;ü");
    QTest::newRow("heap size %PATH%")
        << plainFolder << QStringLiteral("27015") << QStringLiteral("de_dust2") << QStringLiteral("%PATH%");
    QTest::newRow("every field") << QStringLiteral(
                                        "Half Life $(touch injected) `touch injected`; %PATH% 'q' ü")
                                 << QStringLiteral("%PATH% | touch MARK")
                                 << QStringLiteral("日本 'de dust' > MARK") << QStringLiteral("$(id)");
}

void tst_Injection::hostileTextsArriveAsTyped() {
    QFETCH(QString, folder);
    QFETCH(QString, port);
    QFETCH(QString, map);
    QFETCH(QString, heapSize);
    QTemporaryDir scratch;
    const QString marker = scratch.filePath(QStringLiteral("injected"));
    const QString log = scratch.filePath(QStringLiteral("starts.log"));
    qputenv("TARNWICK_STANDIN_LOG", QFile::encodeName(log));
    port = withMarker(port, marker);
    map = withMarker(map, marker);
    heapSize = withMarker(heapSize, marker);

    Environment env;
    env.timings.tick = std::chrono::milliseconds(60000);   // no watchdog tick during the test
    env.timings.launchWait = std::chrono::milliseconds(0); // the test waits for the start record itself
    LauncherUnderTest launcher(folder, standinImage(STANDIN_HLDS), std::move(env));
    launcher.setCommandLine(port, QStringLiteral("12"), map, heapSize, Qt::Unchecked);
    launcher.setStartChoices(Qt::Unchecked, Qt::Unchecked, Qt::Unchecked);
    QCOMPARE(control<QLineEdit>(launcher.form(), "txtPort").text(), port);
    QCOMPARE(control<QComboBox>(launcher.form(), "cmbMap").currentText(), map);
    QCOMPARE(control<QLineEdit>(launcher.form(), "txtHeapSize").text(), heapSize);

    control<QAction>(launcher.form(), "mnuStart").trigger();

    QTRY_COMPARE_WITH_TIMEOUT(startCount(log), 1, patience);
    const standin::StartRecord start = standin::readStartRecords(log.toStdString()).front();
    std::vector<std::string> expected{launcher.serverProgram().toStdString(),
                                      "-game",
                                      "cstrike",
                                      "-port",
                                      port.toStdString(),
                                      "+maxplayers",
                                      "12",
                                      "+map",
                                      map.toStdString()};
    if (!heapSize.isEmpty())
        expected.insert(expected.end(), {"-heapsize", heapSize.toStdString()});
    QCOMPARE(start.argv, expected);
    QCOMPARE(QString::fromStdString(start.workingDir), QFileInfo(launcher.halfLife()).canonicalFilePath());

    const std::vector<ChildProcess> children = runningChildren();
    QCOMPARE(children.size(), std::size_t(1));
    QCOMPARE(children.front().pid, start.pid);
    QCOMPARE(children.front().name, QStringLiteral("hlds.exe"));
    QCOMPARE(markersMade(marker, launcher), QStringList());
    QVERIFY(launcher.prompts.messages.empty());
}

QTEST_MAIN(tst_Injection)
#include "tst_Injection.moc"
