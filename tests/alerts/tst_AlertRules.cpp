// The rules of alerts without a network: one message per incident, the rate limit and its summary,
// the bodies a webhook receives, which addresses can be a webhook, and the incident history's file.
#include "core/alerts/AlertPayload.h"
#include "core/alerts/AlertRateLimit.h"
#include "core/alerts/IncidentGate.h"
#include "core/alerts/IncidentLog.h"
#include "core/alerts/WebhookSender.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tw;
using namespace std::chrono_literals;

// Each _data slot feeds rows to the test slot of the same name, which QTest runs once per row.
class tst_AlertRules : public QObject {
    Q_OBJECT
private slots:
    void oneMessagePerIncident_data();
    void oneMessagePerIncident();
    void rateLimitHoldsBackAndSumsUp();
    void bodies();
    void chatBodyKeepsTheLastLinesWithinItsLimit();
    void webhookAddresses_data();
    void webhookAddresses();
    void historyFile_data();
    void historyFile();
    void fullHistoryKeepsItsNewest();
};

// A story of events, one letter each: c crash, h hang, b braked (3 quick exits, 30 s), u the run
// held, s stopped by the operator. The alerts told, by kind name, in order.
void tst_AlertRules::oneMessagePerIncident_data() {
    QTest::addColumn<QString>("story");
    QTest::addColumn<QString>("told"); // kind names, blank-separated
    QTest::addColumn<QString>("lastDetail");
    // One crash then a held run: crashed opens the incident and backUp closes it, counting the
    // single restart.
    QTest::newRow("one crash, back up") << "cu"
                                        << "crashed backUp"
                                        << "running again after 1 restart";
    // Every c counts as a restart and the second brake stays silent: 6 crashes give crashed,
    // crashLoop once, then backUp with 6 restarts.
    QTest::newRow("crash loop braked, then holds") << "cccbcccbu"
                                                   << "crashed crashLoop backUp"
                                                   << "running again after 6 restarts";
    // Ten c and seven b with no u: the last detail is the crash-loop message built from
    // braked(30s, 3).
    QTest::newRow("ten quick exits, never up") << "cccbcbcbcbcbcbcb"
                                               << "crashed crashLoop"
                                               << "crash loop: 3 quick exits, next start in 30 s";
    QTest::newRow("a hang opens an incident") << "hu"
                                              << "hung backUp"
                                              << "running again after 1 restart";
    // The second c stays inside the first incident; s ends it without an alert, so the last c is
    // told as a fresh crash.
    QTest::newRow("a stop closes it untold; the next crash is new") << "ccsc"
                                                                    << "crashed crashed"
                                                                    << "crashed";
    // Neither a held run nor a brake tells anything unless an incident is open.
    QTest::newRow("held with no incident says nothing") << "uu"
                                                        << ""
                                                        << "";
    QTest::newRow("a brake outside an incident says nothing") << "b"
                                                              << ""
                                                              << "";
    // After backUp the gate is ready again, and the restart count starts over at 1.
    QTest::newRow("a second incident after back up") << "cucu"
                                                     << "crashed backUp crashed backUp"
                                                     << "running again after 1 restart";
}

void tst_AlertRules::oneMessagePerIncident() {
    QFETCH(QString, story);
    QFETCH(QString, told);
    QFETCH(QString, lastDetail);
    // One gate serves the whole story, since each answer depends on what came before.
    IncidentGate gate;
    QStringList kinds;
    QString detail;
    for (const QChar event : story) {
        std::optional<Alert> alert;
        // The first serverEnded argument tells a hang (true) from a crash; crashes pass one output
        // line, which the crash alert must carry.
        switch (event.toLatin1()) {
        case 'c':
            alert = gate.serverEnded(false, {QStringLiteral("Segmentation fault")}, {});
            break;
        case 'h':
            alert = gate.serverEnded(true, {}, {});
            break;
        case 'b':
            alert = gate.braked(30s, 3);
            break;
        case 'u':
            alert = gate.runHeld();
            break;
        case 's':
            gate.serverStopped();
            break;
        }
        if (alert) {
            kinds << alertKindName(alert->kind);
            detail = alert->detail;
            if (alert->kind == AlertKind::Crashed)
                QCOMPARE(alert->lines, QStringList{QStringLiteral("Segmentation fault")});
        }
    }
    // A story with no alert compares an empty join and an empty detail.
    QCOMPARE(kinds.join(u' '), told);
    QCOMPARE(detail, lastDetail);
}

void tst_AlertRules::rateLimitHoldsBackAndSumsUp() {
    // At most 10 alerts per 10 minutes; time_point{} is the clock's epoch, so every instant is an
    // exact offset.
    AlertRateLimit limit(10, 10min);
    const AlertRateLimit::Clock::time_point start{};
    const Alert crash{AlertKind::Crashed, QStringLiteral("crashed"), {}, {}};
    const Alert hang{AlertKind::Hung, QStringLiteral("hung"), {}, {}};
    // Alerts at 0 s to 9 s fill all ten places without a summary pending.
    for (int i = 0; i < 10; ++i)
        QVERIFY(limit.admit(crash, start + i * 1s));
    QVERIFY(!limit.summaryTime());
    // The three held alerts, two crashes at 20 s and 40 s and one hang at 30 s, are what the
    // summary counts by kind.
    QVERIFY(!limit.admit(crash, start + 20s));
    QVERIFY(!limit.admit(hang, start + 30s));
    QVERIFY(!limit.admit(crash, start + 40s));
    // room comes when the first message leaves the window
    QCOMPARE(*limit.summaryTime(), start + 10min);
    QVERIFY(!limit.takeSummary(start + 5min));
    const std::optional<Alert> summary = limit.takeSummary(start + 10min);
    QVERIFY(summary);
    QCOMPARE(summary->kind, AlertKind::Summary);
    QCOMPARE(summary->detail,
             QStringLiteral("3 more alerts in 10 minutes were held back: crashed 2, hung 1"));
    QVERIFY(!limit.summaryTime());
    // the summary took the free place; the next one frees at the second message's time, and what
    // came meanwhile is summed up then, never sent past what is held
    QVERIFY(!limit.admit(crash, start + 10min + 500ms));
    QCOMPARE(*limit.summaryTime(), start + 10min + 1s);
    // Even at the moment a place frees, a new alert joins the pending summary rather than being
    // sent.
    QVERIFY(!limit.admit(crash, start + 10min + 1s));
    QCOMPARE(limit.takeSummary(start + 10min + 1s)->detail,
             QStringLiteral("2 more alerts in 10 minutes were held back: crashed 2"));
}

void tst_AlertRules::bodies() {
    const Alert alert{
        AlertKind::Crashed, QStringLiteral("crashed"), {QStringLiteral("L1"), QStringLiteral("L2")}, {}};
    const QDateTime time(QDate(2026, 12, 13), QTime(21, 50), Qt::UTC);
    // true asks for the plain JSON body with event, server, time, detail and lines.
    const QJsonObject plain =
        QJsonDocument::fromJson(alertBody(alert, QStringLiteral("box:27015"), time, true)).object();
    QCOMPARE(plain.value(QStringLiteral("event")).toString(), QStringLiteral("crashed"));
    QCOMPARE(plain.value(QStringLiteral("server")).toString(), QStringLiteral("box:27015"));
    // The UTC time is written in ISO form with a Z suffix.
    QCOMPARE(plain.value(QStringLiteral("time")).toString(), QStringLiteral("2026-12-13T21:50:00Z"));
    QCOMPARE(plain.value(QStringLiteral("detail")).toString(), QStringLiteral("crashed"));
    QCOMPARE(plain.value(QStringLiteral("lines")).toArray().size(), 2);
    const QJsonObject chat =
        QJsonDocument::fromJson(alertBody(alert, QStringLiteral("box:27015"), time, false)).object();
    // false gives a chat body whose only key is content: server and detail on one line, then the
    // lines inside a ``` fence.
    QCOMPARE(chat.keys(), QStringList{QStringLiteral("content")});
    QCOMPARE(chat.value(QStringLiteral("content")).toString(),
             QStringLiteral("box:27015: crashed\n```\nL1\nL2\n```"));
}

void tst_AlertRules::chatBodyKeepsTheLastLinesWithinItsLimit() {
    Alert alert{AlertKind::Crashed, QStringLiteral("crashed"), {}, {}};
    // Each line is "line i " plus 150 x's, about 158 characters with its newline, so twenty of
    // them exceed the 2000-character limit and the oldest must go.
    for (int i = 0; i < 20; ++i)
        alert.lines << QStringLiteral("line %1 ").arg(i) + QString(150, u'x');
    // A fence inside a line would close the block early; the chat body must turn it into '''.
    alert.lines << QStringLiteral("a ``` fence");
    const QString content = QJsonDocument::fromJson(alertBody(alert, QStringLiteral("s"), {}, false))
                                .object()
                                .value(QStringLiteral("content"))
                                .toString();
    QVERIFY(content.size() <= 2000);
    QVERIFY(content.endsWith(QStringLiteral("a ''' fence\n```")));
    QVERIFY(!content.contains(QStringLiteral("line 0 ")));
    // Only the opening and closing fences remain.
    QCOMPARE(content.count(QStringLiteral("```")), 2);
}

void tst_AlertRules::webhookAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("usable");
    // An empty address means no webhook and is no problem.
    QTest::newRow("none") << "" << true;
    QTest::newRow("https") << "https://discord.com/api/webhooks/1/abc" << true;
    QTest::newRow("http with port and query") << "http://127.0.0.1:8080/hook?key=1" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://example.org/x" << false;
    QTest::newRow("no scheme") << "example.org/hook" << false;
    // A scheme without a host, a blank inside, or any scheme other than http and https is refused.
    QTest::newRow("no host") << "http:///hook" << false;
    QTest::newRow("blank inside") << "http://exa mple.org/" << false;
}

void tst_AlertRules::webhookAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, usable);
    // webhookUrlProblem gives a reason only for a refused address.
    QCOMPARE(!webhookUrlProblem(url).has_value(), usable);
}

namespace {

// A fixed UTC instant, so each entry's age in days is exact.
const QDateTime historyNow(QDate(2026, 12, 14), QTime(3, 0), Qt::UTC);

// One history line: a JSON object with time, kind, detail and an empty log, ended by a newline.
// The detail is pasted in unescaped, and with the details used here each line is 83 bytes.
QByteArray historyLine(int daysAgo, const char* detail) {
    return R"({"time":")" + historyNow.addDays(-daysAgo).toString(Qt::ISODate).toLatin1() +
           R"(","kind":"crashed","detail":")" + detail + R"(","log":""})" + '\n';
}

QStringList historyDetails(const IncidentLog& log) {
    QStringList details;
    for (const QJsonValue& entry : log.entries(historyNow))
        details << entry[QStringLiteral("detail")].toString();
    return details;
}

} // namespace

// The history as found, one incident added: the details it holds then, and the file's bytes must
// no longer hold `gone`.
void tst_AlertRules::historyFile_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QByteArray>("gone");
    const QStringList both{QStringLiteral("earlier"), QStringLiteral("new")};
    // No file at all: the new entry is the only one.
    QTest::newRow("none yet") << QByteArray() << QStringList{QStringLiteral("new")} << QByteArray();
    QTest::newRow("appended") << historyLine(29, "earlier") << both << QByteArray();
    QTest::newRow("a month-old entry leaves the file")
        << historyLine(31, "old") + historyLine(1, "earlier") << both << QByteArray("old");
    QTest::newRow("a line cut short by a power cut swallows nothing")
        << historyLine(1, "earlier") + R"({"time":"2026-12-13T1)" << both << QByteArray();
}

void tst_AlertRules::historyFile() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, details);
    QFETCH(QByteArray, gone);
    // A fresh temporary folder per row, removed when the row ends.
    QTemporaryDir folder;
    IncidentLog log(folder.path());
    if (!before.isEmpty()) {
        QFile file(log.path());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
    }
    QVERIFY(log.add(Alert{AlertKind::Crashed, QStringLiteral("new"), {}, {}}, historyNow));
    QCOMPARE(historyDetails(log), details);
    // Pruning must rewrite the file, not only hide old entries from entries().
    if (!gone.isEmpty()) {
        QFile file(log.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(gone));
    }
}

// Weeks of a crash loop under the brake outgrow the file's limit: the history keeps its newest
// entries, never only the last one.
void tst_AlertRules::fullHistoryKeepsItsNewest() {
    QTemporaryDir folder;
    IncidentLog log(folder.path());
    {
        QFile file(log.path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Writes 83-byte lines, each one day old so age prunes none, until the file passes 4 MiB,
        // twice the 2 MiB the log must fit in after add.
        for (int i = 0; file.size() <= 4 * 1024 * 1024; ++i)
            file.write(historyLine(1, i % 2 ? "crashed again" : "newest before"));
    }
    QVERIFY(log.add(Alert{AlertKind::Crashed, QStringLiteral("new"), {}, {}}, historyNow));
    const QStringList details = historyDetails(log);
    // More than 1000 survivors shows the trim keeps a tail of many entries; the count is printed
    // on failure.
    QVERIFY2(details.size() > 1000, qPrintable(QString::number(details.size())));
    QCOMPARE(details.last(), QStringLiteral("new"));
    QVERIFY(details.contains(QStringLiteral("newest before")));
    QVERIFY(QFile(log.path()).size() <= 2 * 1024 * 1024);
}

QTEST_GUILESS_MAIN(tst_AlertRules)
#include "tst_AlertRules.moc"
