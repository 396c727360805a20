// Alerts an operator can trust, with the console stand-in as the server and a web server on
// loopback as the webhook: a crash loop is one incident, a single crash is told with the server's
// last lines and then its recovery, a stalled webhook holds up no restart, the incidents are kept,
// and the webhook's address shows nowhere but in tarnwick.ini, which only its owner can read.
#include "HeadlessWorld.h"
#include "LoopbackHttp.h"
#include "core/settings/Settings.h"
#include "core/supervision/Supervision.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <sys/stat.h>

using namespace tw;
using namespace tw::test;
using namespace std::chrono_literals;

class tst_Incidents : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void aCrashLoopIsOneIncident();
    void aCrashIsToldThenItsRecovery_data();
    void aCrashIsToldThenItsRecovery();
};

namespace {

// A supervision of the world's folder as the window or tarnwickd makes it, with short waits.
struct Supervised {
    Supervised(const HeadlessWorld& world, const QString& webhook)
        : settings(world.launcherFolder()) {
        world.writeOptions("[Server]\nMap=de_dust\nPort=" + world.port().toUtf8() +
                           "\nAlwaysUp=1\n[Alerts]\nFormat=json\nWebhookUrl=" + webhook.toUtf8() + "\n");
        settings.load();
        SupervisionSetup setup;
        setup.timings.tick = 100ms;
        setup.timings.launchWait = 100ms;
        setup.timings.stopGrace = 1s;
        setup.timings.brake.quickExitsBeforeBrake = 3;
        setup.timings.brake.firstWait = 200ms;
        setup.timings.brake.longestWait = 200ms;
        setup.alertTimings.heldUp = 1500ms;
        setup.alertTimings.webhook.timeout = 500ms;
        setup.alertTimings.webhook.firstPause = 50ms;
        setup.serverLogFolder = world.dataFolder() + QStringLiteral("/server-logs");
        supervision = std::make_unique<Supervision>(settings, setup);
        QObject::connect(supervision.get(), &Supervision::note,
                         [this](const QString& line) { notes << line; });
        QObject::connect(supervision.get(), &Supervision::stateTextChanged,
                         [this](const QString& line) { notes << line; });
    }
    ~Supervised() {
        supervision->stop();
        QTest::qWait(300);
    }

    Settings settings;
    std::unique_ptr<Supervision> supervision;
    QStringList notes;
};

QStringList eventsOf(const LoopbackHttp& receiver) {
    QStringList events;
    for (const ReceivedRequest& request : receiver.received())
        events << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("event")).toString();
    return events;
}

QStringList historyKinds(Supervision& supervision) {
    QStringList kinds;
    for (const QJsonValue& entry : supervision.incidents().history())
        kinds << entry.toObject().value(QStringLiteral("kind")).toString();
    return kinds;
}

} // namespace

void tst_Incidents::cleanup() {
    for (const char* name : {"TARNWICK_RUNTIME_DIR", "TARNWICK_STANDIN_LOG", "TARNWICK_STANDIN_SIGNAL_LOG",
                             "TARNWICK_STANDIN_CRASH_AFTER_MS", "TARNWICK_STANDIN_PRINT_LINES"})
        qunsetenv(name);
}

void tst_Incidents::aCrashLoopIsOneIncident() {
    HeadlessWorld world;
    world.useInThisProcess();
    qputenv("TARNWICK_STANDIN_CRASH_AFTER_MS", "50");
    LoopbackHttp receiver;
    Supervised supervised(world, receiver.url(QStringLiteral("/hook/SECRET")));
    QVERIFY(!supervised.supervision->start());

    QTRY_VERIFY_WITH_TIMEOUT(world.startCount() >= 11, patience); // ten quick exits and more
    supervised.supervision->stop();
    QTest::qWait(500); // whatever was sent has arrived
    const QStringList events = eventsOf(receiver);
    QCOMPARE(events, (QStringList{QStringLiteral("crashed"), QStringLiteral("crashLoop")}));
    const QJsonObject loop = QJsonDocument::fromJson(receiver.received().at(1).body).object();
    QCOMPARE(loop.value(QStringLiteral("detail")).toString(),
             QStringLiteral("crash loop: 3 quick exits, next start in 1 s"));
    // every end is kept, the brake once
    const QStringList kinds = historyKinds(*supervised.supervision);
    QVERIFY2(kinds.count(QStringLiteral("crashed")) >= 10, qPrintable(kinds.join(u' ')));
    QCOMPARE(kinds.count(QStringLiteral("crashLoop")), 1);
}

void tst_Incidents::aCrashIsToldThenItsRecovery_data() {
    QTest::addColumn<bool>("stalled"); // the webhook never answers
    QTest::newRow("answering webhook") << false;
    QTest::newRow("stalled webhook") << true;
}

void tst_Incidents::aCrashIsToldThenItsRecovery() {
    QFETCH(bool, stalled);
    HeadlessWorld world;
    world.useInThisProcess();
    qputenv("TARNWICK_STANDIN_PRINT_LINES", "30");
    LoopbackHttp receiver;
    receiver.answerWith(stalled ? 0 : 204);
    Supervised supervised(world, receiver.url(QStringLiteral("/hook/SECRET")));
    QVERIFY(!supervised.supervision->start());
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 1, patience);
    QTest::qWait(500); // its lines are read
    const qint64 first = supervised.supervision->supervisor().serverPid();
    QVERIFY(first > 0);
    QCOMPARE(::kill(pid_t(first), SIGKILL), 0);

    // the restart does not wait for the webhook
    QTRY_COMPARE_WITH_TIMEOUT(world.startCount(), 2, patience);
    QTRY_VERIFY_WITH_TIMEOUT(historyKinds(*supervised.supervision).contains(QStringLiteral("backUp")),
                             patience);
    if (stalled) {
        // each try waits for its timeout; the two alerts are tried, and dropped with one note each
        QTRY_COMPARE_WITH_TIMEOUT(supervised.notes.filter(QStringLiteral("was not sent")).size(), 2,
                                  patience);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(
            eventsOf(receiver), (QStringList{QStringLiteral("crashed"), QStringLiteral("backUp")}), patience);
        const QJsonObject crashed = QJsonDocument::fromJson(receiver.received().at(0).body).object();
        const QJsonArray lines = crashed.value(QStringLiteral("lines")).toArray();
        // the last 20 lines it printed: of its 30 numbered lines, and the line after them
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines.first().toString(), QStringLiteral("line 12"));
        QCOMPARE(lines.last().toString(), QStringLiteral("Server ready"));
        QCOMPARE(QJsonDocument::fromJson(receiver.received().at(1).body)
                     .object()
                     .value(QStringLiteral("detail"))
                     .toString(),
                 QStringLiteral("running again after 1 restart"));
    }
    QCOMPARE(historyKinds(*supervised.supervision),
             (QStringList{QStringLiteral("crashed"), QStringLiteral("backUp")}));

    // the address is a secret: in no line told and in no log, and tarnwick.ini is the owner's alone
    QVERIFY2(supervised.notes.filter(QStringLiteral("SECRET")).isEmpty(),
             qPrintable(supervised.notes.join(u'\n')));
    QDirIterator logs(world.dataFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        QFile log(logs.next());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY2(!log.readAll().contains("SECRET"), qPrintable(log.fileName()));
    }
    ServerSettings changed = supervised.settings.value();
    changed.players = QStringLiteral("12");
    QVERIFY(!supervised.settings.update(changed));
    struct stat ini {};
    QCOMPARE(
        ::stat(QFile::encodeName(world.launcherFolder() + QStringLiteral("/tarnwick.ini")).constData(), &ini),
        0);
    QCOMPARE(ini.st_mode & 0777, mode_t(0600));
}

QTEST_GUILESS_MAIN(tst_Incidents)
#include "tst_Incidents.moc"
