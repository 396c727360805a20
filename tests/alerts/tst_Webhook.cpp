// Sending to a webhook over real HTTP on loopback: delivered at once, retried after growing pauses,
// dropped with one note that never names the address, and the test alert's one try.
#include "LoopbackHttp.h"
#include "core/alerts/WebhookSender.h"

#include <QSignalSpy>
#include <QTest>

using namespace tw;
using namespace std::chrono_literals;

// Each slot builds its own loopback receiver and sender, so no row shares a connection, a spy or a
// received-request list with another.
class tst_Webhook : public QObject {
    Q_OBJECT
private slots:
    void sendsRetriesAndDrops_data();
    void sendsRetriesAndDrops();
    void testAlertTriesOnceAndTellsTheAnswer_data();
    void testAlertTriesOnceAndTellsTheAnswer();
};

namespace {

// Milliseconds the QTRY waits allow, far more than four tries with the quick() timings need, so
// the waits only fail when a signal or answer never comes.
constexpr int patience = 20000;

// Short timings keep the test fast; with retries set to 3 the sender makes four tries in all, the
// count every failing row expects in its note.
WebhookTimings quick() {
    WebhookTimings timings;
    timings.timeout = 300ms;
    timings.firstPause = 50ms;
    timings.retries = 3;
    return timings;
}

} // namespace

void tst_Webhook::sendsRetriesAndDrops_data() {
    // A status of -1 is clamped to 0 before answerWith, and the receiver is then closed, so the
    // sender meets a refused connection rather than a stalled one.
    QTest::addColumn<int>("status"); // 0: the receiver stalls; -1: nothing listens
    QTest::addColumn<int>("tries");
    QTest::addColumn<QString>("note"); // empty: delivered
    QTest::newRow("taken") << 204 << 1 << "";
    QTest::newRow("server error") << 500 << 4 << "the receiver answered 500 (4 tries).";
    QTest::newRow("client error") << 404 << 4 << "the receiver answered 404 (4 tries).";
    QTest::newRow("stalled") << 0 << 4 << "no answer within 1 s (4 tries).";
    // The receiver records no request here, yet the note still counts 4 tries, because a refused
    // connection counts as a try.
    QTest::newRow("refused") << -1 << 0 << "the connection was refused (4 tries).";
}

void tst_Webhook::sendsRetriesAndDrops() {
    QFETCH(int, status);
    QFETCH(int, tries);
    QFETCH(QString, note);
    test::LoopbackHttp receiver;
    receiver.answerWith(std::max(status, 0));
    if (status < 0)
        receiver.close();
    WebhookSender sender(quick());
    QSignalSpy notes(&sender, &WebhookSender::note);
    QSignalSpy delivered(&sender, &WebhookSender::delivered);
    // The token in the path lets the note be checked for leaking neither the token nor the
    // loopback host.
    const QString secret = receiver.url(QStringLiteral("/hook/SECRET-TOKEN"));
    sender.send(QUrl(secret), QByteArrayLiteral("{\"content\":\"x\"}"), QStringLiteral("crashed"));

    if (note.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, patience);
        QCOMPARE(delivered.at(0).at(0).toString(), QStringLiteral("crashed"));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(notes.size(), 1, patience);
        const QString text = notes.at(0).at(0).toString();
        QCOMPARE(text, QStringLiteral("The alert \"crashed\" was not sent: ") + note);
        QVERIFY(!text.contains(QStringLiteral("SECRET")) && !text.contains(QStringLiteral("127.0.0.1")));
    }
    // Every try, retries included, must arrive as the same JSON POST to the same path, so the
    // retry count is read from the receiver itself.
    QCOMPARE(receiver.received().size(), tries);
    for (const test::ReceivedRequest& request : receiver.received()) {
        QCOMPARE(request.method, QByteArrayLiteral("POST"));
        QCOMPARE(request.target, QByteArrayLiteral("/hook/SECRET-TOKEN"));
        QCOMPARE(request.contentType, QByteArrayLiteral("application/json"));
        QCOMPARE(request.body, QByteArrayLiteral("{\"content\":\"x\"}"));
    }
    // The 200 ms pause gives a stray extra try or signal time to show; together the two spies must
    // hold exactly one signal.
    QTest::qWait(200); // nothing more comes after the last try
    QCOMPARE(notes.size() + delivered.size(), 1);
}

void tst_Webhook::testAlertTriesOnceAndTellsTheAnswer_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("result");
    QTest::newRow("taken") << 200 << true << "200 Answer";
    QTest::newRow("refused by the receiver") << 403 << false << "the receiver answered 403";
}

void tst_Webhook::testAlertTriesOnceAndTellsTheAnswer() {
    QFETCH(int, status);
    QFETCH(bool, ok);
    QFETCH(QString, result);
    test::LoopbackHttp receiver;
    receiver.answerWith(status);
    WebhookSender sender(quick());
    std::optional<std::pair<bool, QString>> answer;
    // sendOnce answers through this callback, not through signals; the lambda captures answer by
    // reference, and answer outlives every wait below.
    sender.sendOnce(QUrl(receiver.url()), QByteArrayLiteral("{}"), [&](bool taken, const QString& text) {
        answer = {taken, text};
    });
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), patience);
    QCOMPARE(answer->first, ok);
    QCOMPARE(answer->second, result);
    // The 403 row must not be retried: after the pause the receiver still holds one request.
    QTest::qWait(200);
    QCOMPARE(receiver.received().size(), 1);
}

QTEST_GUILESS_MAIN(tst_Webhook)
#include "tst_Webhook.moc"
