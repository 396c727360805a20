// The server's output: read from a real pipe as it comes, cut into lines, kept in per-run logs.
#include "PipedCommand.h"
#include "TestSupport.h"
#include "core/process/OutputLines.h"
#include "core/process/ServerLog.h"
#include "core/process/ServerOutputCapture.h"
#include "core/process/ServerOutputReader.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace tw;
using tw::test::numberedLines;
using tw::test::PipedCommand;
using tw::test::readFile;

// Each private slot is one Qt Test case; a slot ending in _data supplies rows to the slot of the
// same name without that suffix, which then runs once per row.
class tst_ServerOutput : public QObject {
    Q_OBJECT
private slots:
    void linesFromPieces_data();
    void linesFromPieces();
    void lineFeedsCountedBack_data();
    void lineFeedsCountedBack();
    void readsWhatIsThereWithoutWaitingForTheEnd();
    void fastWriterNeverStalls();
    void logKeepsTheNewestRuns();
    void logKeepsTheEndOfItsRun_data();
    void logKeepsTheEndOfItsRun();
    void unwritableFolderIsReported();
    void captureKeepsEachRun();
    void eachHalfLifeFolderKeepsItsOwnRuns();
    void crashLoopKeepsTheLongRunsLog();
};

// Each row gives byte pieces fed in order to one OutputLines, the keepLast passed to every take,
// all lines those takes return together, and what is still unfinished afterwards.
void tst_ServerOutput::linesFromPieces_data() {
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<qsizetype>("keepLast"); // -1: every line
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("rest");

    // A trailing line feed leaves nothing unfinished, so the rest is empty.
    QTest::newRow("whole lines") << QList<QByteArray>{"a\nb\n"} << qsizetype(-1)
                                 << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QString();
    // "ab" has no line feed, so it is held until "c\n" completes "abc"; the final "d" stays as the
    // rest.
    QTest::newRow("line across pieces") << QList<QByteArray>{"ab", "c\nd"} << qsizetype(-1)
                                        << QStringList{QStringLiteral("abc")} << QStringLiteral("d");
    // A carriage return before a line feed is dropped: "x\r\n\r\n" gives "x" and an empty line,
    // and the next piece's leading "\n" ends another empty line.
    QTest::newRow("CR LF and empty lines")
        << QList<QByteArray>{"x\r\n\r\n", "\ny"} << qsizetype(-1)
        << QStringList{QStringLiteral("x"), QStringLiteral(""), QStringLiteral("")} << QStringLiteral("y");
    // The two UTF-8 bytes of one character arrive in different pieces; they are decoded only once
    // the line is complete, so the line holds the whole character.
    QTest::newRow("character split between pieces")
        << QList<QByteArray>{"caf\xc3", "\xa9\n"} << qsizetype(-1)
        << QStringList{QString::fromUtf8("caf\xc3\xa9")} << QString();
    QTest::newRow("last two of each piece")
        << QList<QByteArray>{"1\n2\n3\n4", "\n5\n"} << qsizetype(2)
        << QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}
        << QString();
    // With keepLast above the number of complete lines, every complete line is returned, the empty
    // first one included.
    QTest::newRow("fewer lines than kept")
        << QList<QByteArray>{"\n1\n2"} << qsizetype(5) << QStringList{QStringLiteral(""), QStringLiteral("1")}
        << QStringLiteral("2");
    // Keeping none returns no lines, yet the unfinished "3" is still held as the rest.
    QTest::newRow("none kept") << QList<QByteArray>{"1\n2\n3"} << qsizetype(0) << QStringList{}
                               << QStringLiteral("3");
    // The second piece completes "old part" and adds 1, 2, 3; only the last two of those four
    // lines survive, so the line started in the earlier piece is lost.
    QTest::newRow("a piece of more lines than kept drops the unfinished one before it")
        << QList<QByteArray>{"old", " part\n1\n2\n3\n"} << qsizetype(2)
        << QStringList{QStringLiteral("2"), QStringLiteral("3")} << QString();
    // Of the 10000 numbered lines in one piece only the last three come back, and "tail" is held
    // as the rest.
    QTest::newRow("the last lines of a burst of many blocks")
        << QList<QByteArray>{"old part", numberedLines(1, 10000) + "tail"} << qsizetype(3)
        << QStringList{QStringLiteral("9998"), QStringLiteral("9999"), QStringLiteral("10000")}
        << QStringLiteral("tail");
    // The first take keeps "2" and "3" of x, 1, 2, 3 and holds "ta"; the second take completes
    // "tail" and returns it.
    QTest::newRow("the unfinished end of such a piece waits for the next")
        << QList<QByteArray>{"x\n1\n2\n3\nta", "il\n"} << qsizetype(2)
        << QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("tail")} << QString();

    // No line is longer than 64 KiB: the rest of a longer one is left out up to its line feed.
    const qsizetype longest = OutputLines::longestLine;
    // The cut mark is given as bytes and turned into text as Latin-1 so that it can be appended to
    // decoded lines.
    const QString mark = QString::fromLatin1(lineCutMark());
    // Exactly longestLine bytes is not a cut, so no mark is added.
    QTest::newRow("a line of the longest length stays whole")
        << QList<QByteArray>{QByteArray(longest, 'a') + '\n'} << qsizetype(-1)
        << QStringList{QString(longest, u'a')} << QString();
    // The first piece stays below the limit and the second crosses it. All later 'b' bytes, up to
    // the line feed after "bbb", are dropped. The result is one line of longestLine characters
    // plus the mark, then "next" as usual, with "half" held.
    QTest::newRow("an unfinished line growing past it is cut, the rest left out")
        << QList<QByteArray>{QByteArray(longest - 10, 'b'), QByteArray(20, 'b'), QByteArray(300000, 'b'),
                             "bbb\nnext\nhalf"}
        << qsizetype(-1) << QStringList{QString(longest, u'b') + mark, QStringLiteral("next")}
        << QStringLiteral("half");
    // The limit holds even when the whole over-long line arrives inside one piece, between two
    // normal lines.
    QTest::newRow("a long line that comes whole is cut too")
        << QList<QByteArray>{"first\n" + QByteArray(longest + 1, 'c') + "\nlast\n"} << qsizetype(-1)
        << QStringList{QStringLiteral("first"), QString(longest, u'c') + mark, QStringLiteral("last")}
        << QString();
    // The unfinished 'd' line is returned as soon as it passes the limit, without waiting for a
    // line feed. It counts as one of the two kept, so "3" and the cut line come back. The rest is
    // empty because the dropped tail is not held.
    QTest::newRow("a cut line counts among those kept")
        << QList<QByteArray>{"1\n2\n3\n" + QByteArray(longest + 1, 'd')} << qsizetype(2)
        << QStringList{QStringLiteral("3"), QString(longest, u'd') + mark} << QString();
    // The é starts at byte longestLine minus one, so only its first byte would fit. The cut is
    // made before the whole character, giving longestLine minus one characters plus the mark.
    QTest::newRow("a character at the cut is left out whole")
        << QList<QByteArray>{QByteArray(longest - 1, 'e') + "\xc3\xa9" + QByteArray(10, 'e') + '\n'}
        << qsizetype(-1) << QStringList{QString(longest - 1, u'e') + mark} << QString();
}

// Lines from every take are gathered in order; the held rest is decoded the same way so that it
// can be compared as text.
void tst_ServerOutput::linesFromPieces() {
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(qsizetype, keepLast);
    QFETCH(QStringList, lines);
    QFETCH(QString, rest);
    OutputLines splitter;
    QStringList got;
    for (const QByteArray& piece : pieces)
        got << decodedLines(splitter.take(piece, keepLast));
    QCOMPARE(got, lines);
    QCOMPARE(decodedLine(splitter.rest()), rest);
}

// Each row gives bytes, how many line feeds to count back from the end, how many were found, and
// the bytes after the last one counted.
void tst_ServerOutput::lineFeedsCountedBack_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("most");
    QTest::addColumn<qsizetype>("found");
    QTest::addColumn<QByteArray>("after"); // what follows the `most`-th line feed, if there is one

    const QByteArray lines = numberedLines(1, 10000);
    // With no line feed at all, none is found; because found is below most, the test expects at to
    // be -1.
    QTest::newRow("none there") << QByteArray("no line feed") << qsizetype(2) << qsizetype(0) << QByteArray();
    // The first line feed counted back is the very last byte, so nothing follows it.
    QTest::newRow("the last, at the very end") << lines << qsizetype(1) << qsizetype(1) << QByteArray();
    // Counting back two, the second line feed is the one after "a", so "b\nunfinished" follows it.
    QTest::newRow("after an unfinished line")
        << QByteArray("a\nb\nunfinished") << qsizetype(2) << qsizetype(2) << QByteArray("b\nunfinished");
    QTest::newRow("several blocks back")
        << lines << qsizetype(5001) << qsizetype(5001) << lines.mid(numberedLines(1, 5000).size());
    // The extra leading line feed is the 10001st counted back, at index 0, so everything after it
    // is the numbered lines.
    QTest::newRow("the first, at the very start")
        << QByteArray("\n") + lines << qsizetype(10001) << qsizetype(10001) << lines;
    // Asking for more line feeds than exist reports all 10000 found and, since that is fewer than
    // asked, no position.
    QTest::newRow("fewer than asked for") << lines << qsizetype(20000) << qsizetype(10000) << QByteArray();
}

// When fewer line feeds are found than asked for, at must be -1; otherwise at must point at a line
// feed whose following bytes match the row.
void tst_ServerOutput::lineFeedsCountedBack() {
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, most);
    QFETCH(qsizetype, found);
    QFETCH(QByteArray, after);
    const LineFeedsBack back = lineFeedsBack(bytes, most);
    QCOMPARE(back.found, found);
    if (found < most) {
        QCOMPARE(back.at, qsizetype(-1));
    } else {
        QCOMPARE(bytes.at(back.at), '\n');
        QCOMPARE(bytes.mid(back.at + 1), after);
    }
}

// stderr arrives through the same read end as stdout. Because the sleep keeps the pipe open,
// getting both lines before ended fires shows the reader hands on bytes without waiting for the
// end of the output.
void tst_ServerOutput::readsWhatIsThereWithoutWaitingForTheEnd() {
    // two lines, one on stderr, then the command keeps the pipe open
    PipedCommand command("echo first; echo second >&2; exec sleep 30");
    QVERIFY(command.started());
    ServerOutputReader reader(command.readEnd());
    QSignalSpy ended(&reader, &ServerOutputReader::ended);
    QByteArray bytes;
    connect(&reader, &ServerOutputReader::received, this, [&](const QByteArray& piece) { bytes += piece; });

    QTRY_COMPARE(bytes, QByteArray("first\nsecond\n"));
    QVERIFY(ended.isEmpty());
    // Ending the command closes the pipe's write side, which must raise ended exactly once and
    // bring no further bytes.
    command.end();
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(bytes, QByteArray("first\nsecond\n"));
}

void tst_ServerOutput::fastWriterNeverStalls() {
    // 100,000 lines written as fast as the writer can: far more than a pipe holds, so the writer
    // only ends if the reader keeps draining the pipe while the event loop runs.
    PipedCommand command("seq 1 100000");
    QVERIFY(command.started());
    ServerOutputReader reader(command.readEnd());
    QSignalSpy ended(&reader, &ServerOutputReader::ended);
    OutputLines splitter;
    QStringList lines;
    connect(&reader, &ServerOutputReader::received, this,
            [&](const QByteArray& piece) { lines << decodedLines(splitter.take(piece)); });

    // The 60-second limit only bounds a hung run; the reader must keep reading for seq to finish
    // at all.
    QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 1, 60000);
    QTRY_VERIFY(command.hasEnded());
    QCOMPARE(lines.size(), 100000);
    QCOMPARE(lines.first(), QStringLiteral("1"));
    QCOMPARE(lines.at(49999), QStringLiteral("50000"));
    QCOMPARE(lines.last(), QStringLiteral("100000"));
}

// The log folder lies two levels below the temporary root and does not exist yet; problem() must
// still be empty, so startRun creates it.
void tst_ServerOutput::logKeepsTheNewestRuns() {
    QTemporaryDir root;
    ServerLogFolder folder(root.path() + QStringLiteral("/logs/server-logs"));
    // The start is given at UTC+1, so the name below shows the same moment an hour earlier, marked
    // Z.
    const QDateTime first(QDate(2026, 3, 1), QTime(23, 59, 58), QTimeZone(3600));
    QStringList written;
    for (int run = 0; run < 7; ++run) {
        // two runs in the same second, and a clock set back an hour before the fifth
        const QDateTime started = run < 4 ? first.addSecs(run == 3 ? 2 : run) : first.addSecs(run - 3600);
        auto log = folder.startRun(started);
        QVERIFY2(log->problem().isEmpty(), qPrintable(log->problem()));
        log->write(QByteArray("run ") + QByteArray::number(run) + '\n');
        written << log->path();
    }
    // named by a run counter and the start in UTC
    QCOMPARE(QFileInfo(written.first()).fileName(), QStringLiteral("server-000001-20260301T225958Z.log"));
    // Only the five newest runs by counter are listed (runs 2 to 6), even though runs 4 to 6
    // started earlier by the clock. The two runs in the same second got separate files.
    const QStringList kept = folder.runLogs();
    QCOMPARE(kept, written.mid(2));
    // Each kept file holds only its own run's line, so no run wrote into another's file.
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(readFile(kept[i]), QByteArray("run ") + QByteArray::number(i + 2) + '\n');
}

// Each row lists the writes made to one run's log and whether the log must end up cut.
void tst_ServerOutput::logKeepsTheEndOfItsRun_data() {
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<bool>("cut");

    const QByteArray line(100, 'x');
    // Two 100-byte writes, 200 bytes in all, stay well under the 4096-byte limit.
    QTest::newRow("below the limit") << QList<QByteArray>{line, line} << false;
    // One 5000-byte write with no line feed passes the limit at once.
    QTest::newRow("one big write") << QList<QByteArray>{QByteArray(5000, 'y')} << true;
    QList<QByteArray> lines;
    // Each line is 6 digits, 93 dots and a line feed, 100 bytes; 200 lines make 20000 bytes,
    // nearly five times the limit.
    for (int i = 0; i < 200; ++i)
        lines << QByteArray::number(100000 + i) + QByteArray(93, '.') + '\n';
    QTest::newRow("many lines, past the limit several times") << lines << true;
}

void tst_ServerOutput::logKeepsTheEndOfItsRun() {
    QFETCH(QList<QByteArray>, writes);
    QFETCH(bool, cut);
    const qint64 limit = 4096;
    QTemporaryDir root;
    // The size limit is the third constructor argument; the count of kept runs stays at its
    // default.
    ServerLogFolder folder(root.path(), ServerLogFolder::defaultKeep, limit);
    auto log = folder.startRun(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    QByteArray all;
    for (const QByteArray& bytes : writes) {
        log->write(bytes);
        all += bytes;
    }
    const QByteArray kept = readFile(log->path());
    QCOMPARE(log->wasCut(), cut);
    if (!cut) {
        QCOMPARE(kept, all);
        return;
    }
    // the note, then the newest output: at least a quarter of the limit, and never past it
    const QByteArray note = logCutNote(limit);
    QVERIFY(note.contains("left out"));
    QVERIFY(kept.startsWith(note));
    // With the limit at 4096, the cut file must hold between 1024 and 4096 bytes, note included.
    QVERIFY2(kept.size() <= limit && kept.size() >= limit / 4, qPrintable(QString::number(kept.size())));
    const QByteArray newest = kept.mid(note.size());
    QVERIFY(all.endsWith(newest));
    // When the output has line feeds, the kept tail must begin just after one; the one-big-write
    // row has none, so it skips this check.
    if (all.contains('\n')) // from the start of a line
        QCOMPARE(all.at(all.size() - newest.size() - 1), '\n');
}

// A plain file called "file" stands where the log folder's parent should be, so startRun cannot
// create the folder.
void tst_ServerOutput::unwritableFolderIsReported() {
    QTemporaryDir root;
    QFile blocker(root.path() + QStringLiteral("/file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ServerLogFolder folder(root.path() + QStringLiteral("/file/logs")); // below a plain file: cannot exist
    auto log = folder.startRun(QDateTime::currentDateTime());
    QVERIFY(log->problem().contains(QStringLiteral("Cannot write the server log")));
    // Writing after a failed start must not create the log file, even though path() still names
    // it.
    log->write("ignored\n");
    QVERIFY(!QFile::exists(log->path()));
}

// runStarted carries the new log's path as its first argument; outputEnded fires when a run's pipe
// ends; received passes on every byte read.
void tst_ServerOutput::captureKeepsEachRun() {
    QTemporaryDir root;
    ServerOutputCapture capture(ServerLogFolder(root.path()));
    QSignalSpy started(&capture, &ServerOutputCapture::runStarted);
    QSignalSpy ended(&capture, &ServerOutputCapture::outputEnded);
    QByteArray handedOn;
    connect(&capture, &ServerOutputCapture::received, this,
            [&](const QByteArray& bytes) { handedOn += bytes; });

    const QDateTime firstStart(QDate(2026, 5, 6), QTime(7, 8, 9));
    PipedCommand first("echo one; echo two >&2");
    QVERIFY(first.started());
    capture.beginRun(first.readEnd(), firstStart);
    // ended can only arrive if the capture keeps its own hold on the pipe after this handle is
    // closed.
    first.closeReadEnd(); // the launcher lets go of its handle; the capture reads on
    QTRY_COMPARE(ended.size(), 1);
    QCOMPARE(handedOn, QByteArray("one\ntwo\n"));

    // the next run has a log of its own; the first run's log keeps its output
    PipedCommand second("echo three; exec sleep 30");
    QVERIFY(second.started());
    capture.beginRun(second.readEnd(), firstStart.addSecs(5));
    QTRY_COMPARE(handedOn, QByteArray("one\ntwo\nthree\n"));
    // The second run is ended by endRun while its command still sleeps with the pipe open.
    capture.endRun();

    QCOMPARE(started.size(), 2);
    const QString firstLog = started.at(0).at(0).toString();
    const QString secondLog = started.at(1).at(0).toString();
    // The second argument of the first runStarted must be empty.
    QVERIFY(started.at(0).at(1).toString().isEmpty());
    // A fresh ServerLogFolder on the same path lists both files, oldest first, so the listing
    // comes from the files on disk.
    QCOMPARE(ServerLogFolder(root.path()).runLogs(), (QStringList{firstLog, secondLog}));
    QCOMPARE(readFile(firstLog), QByteArray("one\ntwo\n"));
    QCOMPARE(readFile(secondLog), QByteArray("three\n"));
}

// forHalfLifeFolder gives each Half-Life path its own subfolder of the root, named from
// "Half-Life-"; an empty path gives the root itself.
void tst_ServerOutput::eachHalfLifeFolderKeepsItsOwnRuns() {
    QTemporaryDir root;
    const ServerLogFolder logs(root.path());
    const ServerLogFolder first = logs.forHalfLifeFolder(QStringLiteral("/srv/hlds one/Half-Life"));
    const ServerLogFolder second = logs.forHalfLifeFolder(QStringLiteral("/srv/hlds two/Half-Life"));
    QVERIFY(first.folder() != second.folder());
    QCOMPARE(QFileInfo(first.folder()).dir().path(), root.path());
    QVERIFY2(QFileInfo(first.folder()).fileName().startsWith(QStringLiteral("Half-Life-")),
             qPrintable(first.folder()));
    QCOMPARE(logs.forHalfLifeFolder(QString()).folder(), logs.folder());

    const QString secondsRun = second.startRun(QDateTime::currentDateTime())->path();
    // Twice the kept count of runs in the first folder trims it to defaultKeep, while the second
    // folder's one log stays, so trimming works per folder.
    for (int run = 0; run < 2 * ServerLogFolder::defaultKeep; ++run)
        first.startRun(QDateTime::currentDateTime());
    QCOMPARE(first.runLogs().size(), ServerLogFolder::defaultKeep);
    QCOMPARE(second.runLogs(), QStringList{secondsRun});
}

// A server runs for a while, then crashes again and again: its log holds what led up to the first
// crash, and stays while the quick runs' logs come and go.
void tst_ServerOutput::crashLoopKeepsTheLongRunsLog() {
    QTemporaryDir root;
    const qint64 limit = 64 * 1024;
    const qint64 longRunMs = 3000; // a minute in the launcher; far longer than a quick run takes
    ServerOutputCapture capture(ServerLogFolder(root.path(), ServerLogFolder::defaultKeep, limit, longRunMs));
    capture.setHalfLifeFolder(root.path() + QStringLiteral("/Half-Life"));
    // another launcher of the same folder, whose server is running all along
    ServerOutputCapture other(ServerLogFolder(root.path(), ServerLogFolder::defaultKeep, limit, longRunMs));
    other.setHalfLifeFolder(root.path() + QStringLiteral("/Half-Life"));
    QSignalSpy started(&capture, &ServerOutputCapture::runStarted);
    QSignalSpy ended(&capture, &ServerOutputCapture::outputEnded);
    // Before any run there is no current log.
    QCOMPARE(capture.currentLogPath(), QString());

    PipedCommand running("echo 'a server of another launcher'; exec sleep 60");
    QVERIFY(running.started());
    other.beginRun(running.readEnd(), QDateTime::currentDateTime());
    const QString othersLog = other.currentLogPath();
    QVERIFY(!othersLog.isEmpty());

    // more than the log keeps, the final line, and then the run goes on for longer than a long run
    PipedCommand longRun("seq 1 30000; echo 'the final line of the long run'; sleep 4");
    QVERIFY(longRun.started());
    capture.beginRun(longRun.readEnd(), QDateTime::currentDateTime());
    // runStarted is read at once, without waiting, so beginRun must emit it before returning.
    const QString longRunLog = started.at(0).at(0).toString();
    QCOMPARE(capture.currentLogPath(), longRunLog);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
    QCOMPARE(capture.currentLogPath(), QString());

    // Waiting for outputEnded before each new run makes every crash a finished run with its own
    // log: crash + 2 counts the long run and this one.
    for (int crash = 0; crash < 8; ++crash) {
        PipedCommand quick("echo 'starting'; exit 1");
        QVERIFY(quick.started());
        capture.beginRun(quick.readEnd(), QDateTime::currentDateTime());
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), crash + 2, 30000);
    }

    // Both captures use the same Half-Life folder, so the folder of the long run's log holds every
    // run's log.
    const QStringList logs = ServerLogFolder(QFileInfo(longRunLog).path()).runLogs();
    QCOMPARE(logs.size(), ServerLogFolder::defaultKeep + 2); // the newest 5, the long run, the open one
    QVERIFY(logs.contains(longRunLog));
    QVERIFY(logs.contains(othersLog));
    QStringList newestRuns;
    // started holds nine runs (the long one, then eight quick ones); its last defaultKeep entries
    // are the newest quick runs.
    for (qsizetype run = started.size() - ServerLogFolder::defaultKeep; run < started.size(); ++run)
        newestRuns << started.at(run).at(0).toString();
    // The newest quick runs fill the list after its first two entries, which are therefore the
    // other launcher's open log and the long run's log, both older by counter.
    QCOMPARE(logs.mid(2), newestRuns);
    const QByteArray kept = readFile(longRunLog);
    QVERIFY(kept.startsWith(logCutNote(limit)));
    QVERIFY(kept.endsWith("29999\n30000\nthe final line of the long run\n"));
}

QTEST_GUILESS_MAIN(tst_ServerOutput)
#include "tst_ServerOutput.moc"
