/*
 * A table-driven test of fitTrayTip. Each row gives a tip and the text expected after it is fitted
 * into maxTrayTipLength UTF-16 units. The rows include cutting plain text at the limit and a
 * surrogate pair that sits at the limit.
 */
#include "core/tray/TrayTip.h"

#include <QTest>

using tw::fitTrayTip;
using tw::maxTrayTipLength;

class tst_TrayTip : public QObject {
    Q_OBJECT
private slots:
    void fitsIntoTheNotificationArea_data();
    void fitsIntoTheNotificationArea();
};

void tst_TrayTip::fitsIntoTheNotificationArea_data() {
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("shown");

    const QString full(maxTrayTipLength, QLatin1Char('a'));
    const QString pair = QString::fromUcs4(U"\U0001F600"); // one character stored as two halves
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("launcher tip") << QStringLiteral("Tarnwick: Running")
                                  << QStringLiteral("Tarnwick: Running");
    QTest::newRow("exactly the room") << full << full;
    QTest::newRow("one too many") << full + QLatin1Char('b') << full;
    QTest::newRow("far too long") << full + QString(100, QLatin1Char('c')) << full;
    // After maxTrayTipLength - 1 units, the pair takes units maxTrayTipLength and maxTrayTipLength
    // + 1, so it crosses the limit. The whole pair is dropped rather than half of it kept.
    QTest::newRow("pair across the end")
        << full.left(maxTrayTipLength - 1) + pair + QLatin1Char('z') << full.left(maxTrayTipLength - 1);
    // After maxTrayTipLength - 2 units, the pair ends exactly at the limit and is kept; only the
    // 'z' is cut.
    QTest::newRow("pair just inside") << full.left(maxTrayTipLength - 2) + pair + QLatin1Char('z')
                                      << full.left(maxTrayTipLength - 2) + pair;
}

void tst_TrayTip::fitsIntoTheNotificationArea() {
    QFETCH(QString, tip);
    QFETCH(QString, shown);
    QCOMPARE(fitTrayTip(tip), shown);
}

QTEST_GUILESS_MAIN(tst_TrayTip)
#include "tst_TrayTip.moc"
