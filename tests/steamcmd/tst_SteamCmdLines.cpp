/*
 * Tests tw::readSteamCmdLine against a table of SteamCMD output lines, each row giving the kind,
 * stage, percent and state expected back. readsALine_data builds the rows and readsALine reads
 * each line once and compares all four fields. So a row expecting Other also checks that stage and
 * state come back empty and percent is 0.
 */
#include "core/steamcmd/SteamCmdLine.h"

#include <QTest>

using tw::SteamCmdLine;
using Kind = SteamCmdLine::Kind;

class SteamCmdLines : public QObject {
    Q_OBJECT
private slots:
    void readsALine_data();
    void readsALine();
};

void SteamCmdLines::readsALine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("state");
    // Kind is kept in an int column, and both sides of the comparison are cast the same way, so
    // QCOMPARE works on plain numbers.
    const int progress = int(Kind::Progress), other = int(Kind::Other);
    QTest::newRow("downloading") << QStringLiteral(
                                        " Update state (0x61) downloading, progress: 45.23 (123 / 456)")
                                 << progress << QStringLiteral("downloading") << 45.23
                                 << QStringLiteral("0x61");
    // The stage runs up to the comma and may hold several words: "verifying update" is kept whole.
    QTest::newRow("verifying, two words")
        << QStringLiteral(" Update state (0x81) verifying update, progress: 7.14 (75161927 / 1052449498)")
        << progress << QStringLiteral("verifying update") << 7.14 << QStringLiteral("0x81");
    // A percent with no fraction still reads, exactly 100 is accepted, and a trailing carriage
    // return does not stop the match.
    QTest::newRow("no fraction, carriage return")
        << QStringLiteral("Update state (0x5) validating, progress: 100 (1 / 1)\r") << progress
        << QStringLiteral("validating") << 100.0 << QStringLiteral("0x5");
    // "0 / 0" is accepted as a progress line; the percent is taken from the text, so it is 0 with
    // nothing divided.
    QTest::newRow("zero of zero") << QStringLiteral(
                                         " Update state (0x3) reconfiguring, progress: 0.00 (0 / 0)")
                                  << progress << QStringLiteral("reconfiguring") << 0.0
                                  << QStringLiteral("0x3");
    QTest::newRow("success") << QStringLiteral("Success! App '90' fully installed.") << int(Kind::Success)
                             << QString() << 0.0 << QString();
    // An error takes its state from the "state is 0x..." text, and stage and percent stay empty
    // and zero.
    QTest::newRow("error") << QStringLiteral("Error! App '90' state is 0x202 after update job.")
                           << int(Kind::Error) << QString() << 0.0 << QStringLiteral("0x202");
    QTest::newRow("error, other words") << QStringLiteral("Error! App '90' state is 0x6 after update job.")
                                        << int(Kind::Error) << QString() << 0.0 << QStringLiteral("0x6");
    // A percent above 100 turns the whole line into Other, and the stage and state it did carry
    // are dropped.
    QTest::newRow("percent above 100")
        << QStringLiteral(" Update state (0x61) downloading, progress: 145.00 (1 / 1)") << other << QString()
        << 0.0 << QString();
    QTest::newRow("no percent") << QStringLiteral(" Update state (0x61) downloading, progress: (1 / 1)")
                                << other << QString() << 0.0 << QString();
    QTest::newRow("already up to date") << QStringLiteral("Success! App '90' already up to date.")
                                        << int(Kind::Success) << QString() << 0.0 << QString();
    // "Success!" on its own is not a success line; the app text must follow.
    QTest::newRow("success of nothing")
        << QStringLiteral("Success!") << other << QString() << 0.0 << QString();
    // Non-hexadecimal digits after 0x reject the line rather than yielding a partial state.
    QTest::newRow("state not hexadecimal")
        << QStringLiteral(" Update state (0xZZ) downloading, progress: 1.00 (1 / 1)") << other << QString()
        << 0.0 << QString();
    QTest::newRow("no stage") << QStringLiteral(" Update state (0x61), progress: 1.00 (1 / 1)") << other
                              << QString() << 0.0 << QString();
    // A leading sign in the percent rejects the line, so -1.00 never reaches the caller.
    QTest::newRow("a sign in the percent")
        << QStringLiteral(" Update state (0x61) downloading, progress: -1.00 (1 / 1)") << other << QString()
        << 0.0 << QString();
    // An error line with no "state is" part is still Error, with an empty state.
    QTest::newRow("error without a state")
        << QStringLiteral("Error! App '90' failed") << int(Kind::Error) << QString() << 0.0 << QString();
    QTest::newRow("banner") << QStringLiteral("Loading Steam API...OK") << other << QString() << 0.0
                            << QString();
    // A null string is read as Other with every field empty.
    QTest::newRow("empty") << QString() << other << QString() << 0.0 << QString();
}

void SteamCmdLines::readsALine() {
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QString, stage);
    QFETCH(double, percent);
    QFETCH(QString, state);
    const SteamCmdLine read = tw::readSteamCmdLine(line);
    QCOMPARE(int(read.kind), kind);
    QCOMPARE(read.stage, stage);
    // QCOMPARE on doubles compares fuzzily, so 45.23 parsed from text matches the literal.
    QCOMPARE(read.percent, percent);
    QCOMPARE(read.state, state);
}

QTEST_GUILESS_MAIN(SteamCmdLines)
#include "tst_SteamCmdLines.moc"
