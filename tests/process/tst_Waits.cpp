// Waiting while the window stays live, and switching timers on without restarting them.
#include "core/process/TimeOut.h"
#include "core/process/TimerSwitch.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace tw;
using namespace std::chrono_literals;

class tst_Waits : public QObject {
    Q_OBJECT
private slots:
    void timeOutLastsItsDurationAndKeepsTheWindowLive();
    void switchOnStartsAStoppedTimer();
    void switchOnLeavesARunningTimerAlone();
};

void tst_Waits::timeOutLastsItsDurationAndKeepsTheWindowLive() {
    QLineEdit field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(10ms);
    // typed while the wait runs
    QTimer::singleShot(0, &field, [&field] { QTest::keyClicks(&field, QStringLiteral("de_dust")); });

    const auto duration = 250ms;
    QElapsedTimer clock;
    clock.start();
    TimeOut(duration);

    QVERIFY(clock.elapsed() >= duration.count());
    QCOMPARE(field.text(), QStringLiteral("de_dust"));
    QVERIFY(ticks > 0);
}

void tst_Waits::switchOnStartsAStoppedTimer() {
    QTimer timer;
    timer.setInterval(60s);
    switchOn(timer);
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 60000);
}

void tst_Waits::switchOnLeavesARunningTimerAlone() {
    QTimer timer;
    timer.start(60s);
    QTest::qSleep(50); // the timer is now part-way through its interval
    const int leftBefore = timer.remainingTime();
    switchOn(timer);
    QVERIFY(timer.isActive());
    // a restart would have pushed the next tick back to a full interval
    QVERIFY(timer.remainingTime() <= leftBefore);
}

QTEST_MAIN(tst_Waits)
#include "tst_Waits.moc"
