// "Server Console": the menu item, the window, and a real process's output shown live.
#include "PipedCommand.h"
#include "TestSupport.h"
#include "core/process/ServerOutputCapture.h"
#include "gui/console/ConsoleLines.h"
#include "gui/console/ServerConsole.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace tw;
using tw::test::control;
using tw::test::numberedLines;
using tw::test::PipedCommand;

// Under AddressSanitizer freed memory waits in a quarantine of 256 MiB before it is used again,
// which would count as the console's own in the resident memory measured here.
extern "C" const char* __asan_default_options() {
    // 8 MiB keeps the quarantine far below the 64 MiB growth that endlessLineIsCutInBoundedMemory
    // allows.
    return "quarantine_size_mb=8";
}

namespace {
// A figure of this process's memory from /proc/self/status, in KiB: "VmRSS" resident now, "VmHWM"
// the most resident since resetPeakResident().
qint64 statusKiB(QByteArrayView field) {
    // Returns -1 if the file cannot be read or the field is absent; callers treat any value of 0
    // or less as a failure.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field) && line.size() > field.size() && line[field.size()] == ':')
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool resetPeakResident() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets the peak resident figure that VmHWM reports; success means
    // the single byte was written.
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

QString firstLine(const ConsoleLines& lines) {
    // Returns an empty string when there are no rows, so a comparison fails instead of asking for
    // a row that does not exist.
    return lines.rowCount() > 0 ? lines.line(0) : QString();
}
QString lastLine(const ConsoleLines& lines) {
    return lines.rowCount() > 0 ? lines.line(lines.rowCount() - 1) : QString();
}
} // namespace

class tst_ServerConsole : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuOpensAWindowBesideTheMainWindow();
    void showsTheServersLinesAsTheyCome();
    void fastWriterIsShownAndKept();
    void notesKeepTheirPlaceAndComeWithTheOutput();
    void eachLineIsDecodedOnItsOwn();
    void scrollBackKeepsTheNewestLines_data();
    void scrollBackKeepsTheNewestLines();
    void staysWhereTheOperatorScrolledUp();
    void copiesTheSelectedLines();
    void longLinesAreShownWhole_data();
    void longLinesAreShownWhole();
    void endlessLineIsCutInBoundedMemory();

private:
    // These are rebuilt for every test in init(), so each test starts with a fresh demo folder,
    // prompts and main window.
    std::unique_ptr<test::DemoCopy> m_demo;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<Form1> m_form;
    QString m_logFolder;
};

void tst_ServerConsole::init() {
    m_demo = std::make_unique<test::DemoCopy>();
    m_prompts = std::make_unique<test::RecordingPrompts>();
    // The console's label, its start note and the run logs are all expected to name this folder.
    m_logFolder = m_demo->root() + QStringLiteral("/user data/server-logs");
    Environment env;
    env.serverLogFolder = m_logFolder;
    m_form = test::makeForm(m_demo->root(), *m_prompts, env);
}

void tst_ServerConsole::cleanup() {
    // The form is reset first because it was built with references to the prompts and the demo
    // folder.
    m_form.reset();
    m_prompts.reset();
    m_demo.reset();
}

void tst_ServerConsole::menuOpensAWindowBesideTheMainWindow() {
    QAction& menuEntry = control<QAction>(*m_form, "mnuConsole");
    QCOMPARE(menuEntry.text(), QStringLiteral("Server Console"));
    QVERIFY(control<QMenu>(*m_form, "mnuServer").actions().contains(&menuEntry));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));

    menuEntry.trigger();
    ServerConsole& console = partsOf(*m_form).console;
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QVERIFY(console.isWindow());
    QVERIFY(!console.isModal());
    QCOMPARE(console.windowTitle(), QStringLiteral("Server Console"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(m_form->isEnabled());

    QListView& output = console.output();
    QCOMPARE(output.model(), &console.lines());
    QCOMPARE(output.editTriggers(), QAbstractItemView::NoEditTriggers);
    // One note is enough to create a row whose flags can be checked for editing.
    console.noteEvent(QStringLiteral("a line to try"));
    QTRY_COMPARE(console.lines().rowCount(), 1);
    QVERIFY(!(console.lines().flags(console.lines().index(0)) & Qt::ItemIsEditable));
    // The window must hold at least 2,000 lines of scroll-back.
    QVERIFY(console.lines().capacity() >= 2000);
    auto* logFolder = console.findChild<QLabel*>(QStringLiteral("lblLogFolder"));
    QVERIFY(logFolder);
    QVERIFY(logFolder->text().contains(QDir::toNativeSeparators(m_logFolder)));

    // every part is named for screen readers and reachable from the keyboard
    for (QWidget* widget : std::initializer_list<QWidget*>{
             &output, logFolder, console.findChild<QWidget*>(QStringLiteral("cmdConsoleClose"))}) {
        QVERIFY(widget);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
        QVERIFY2(widget->focusPolicy() & Qt::TabFocus, qPrintable(widget->objectName()));
    }

    // a second trigger brings the same window back instead of another one
    console.close();
    QTRY_VERIFY(!console.isVisible());
    menuEntry.trigger();
    QTRY_VERIFY(console.isVisible());
    QCOMPARE(m_form->findChildren<ServerConsole*>().size(), 1);
}

void tst_ServerConsole::showsTheServersLinesAsTheyCome() {
    ServerConsole& console = partsOf(*m_form).console;
    control<QAction>(*m_form, "mnuConsole").trigger();
    // This writes one line to stdout and one to stderr, then an unterminated piece; exec sleep
    // keeps the pipe open, so that piece stays pending.
    PipedCommand server("echo 'Server started on port 27015'; echo 'warning: low memory' >&2; "
                        "printf 'no newline yet'; exec sleep 30");
    QVERIFY(server.started());
    // Output reaches the console through the main window's capture, started here on the pipe just
    // as a real start would.
    partsOf(*m_form).supervision.output().beginRun(server.readEnd(), QDateTime::currentDateTime());

    QTRY_VERIFY(console.lines().text().contains(QStringLiteral("warning: low memory")));
    const QStringList lines = console.lines().text().split(QLatin1Char('\n'));
    // The stderr line is shown too, so both streams arrive on the captured pipe; the unterminated
    // piece is not yet a row.
    QCOMPARE(lines.size(), 3); // the launcher's note, then the two whole lines
    QVERIFY(lines[0].contains(QStringLiteral("Server started; its output is kept in")));
    QVERIFY(lines[0].contains(QDir::toNativeSeparators(m_logFolder)));
    QCOMPARE(lines[1], QStringLiteral("Server started on port 27015"));
    QCOMPARE(lines[2], QStringLiteral("warning: low memory"));

    // the unfinished line is shown once the server's output ends
    server.end();
    // When the pipe closes, the pending piece is shown as the last line even though it has no
    // newline.
    QTRY_VERIFY(console.lines().text().endsWith(QStringLiteral("\nno newline yet")));
}

void tst_ServerConsole::fastWriterIsShownAndKept() {
    ServerConsole& console = partsOf(*m_form).console;
    control<QAction>(*m_form, "mnuConsole").trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QSignalSpy ended(&partsOf(*m_form).supervision.output(), &ServerOutputCapture::outputEnded);
    // This writes 100,000 lines as fast as it can; only the newest scrollBackLines are shown,
    // while the log keeps them all.
    PipedCommand server("seq 1 100000");
    QVERIFY(server.started());
    partsOf(*m_form).supervision.output().beginRun(server.readEnd(), QDateTime::currentDateTime());

    QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 1, 120000);
    QTRY_VERIFY(server.hasEnded());
    const ConsoleLines& shown = console.lines();
    QCOMPARE(shown.rowCount(), ServerConsole::scrollBackLines);
    QCOMPARE(lastLine(shown), QStringLiteral("100000"));
    // The kept lines are the newest ones; with a scroll-back of 2,000, the first kept line would
    // be 98001.
    QCOMPARE(firstLine(shown), QString::number(100000 - ServerConsole::scrollBackLines + 1));

    // the run's log holds every line
    const QStringList logs = ServerLogFolder(m_logFolder).runLogs();
    QCOMPARE(logs.size(), 1);
    const QList<QByteArray> logged = test::readFile(logs.first()).split('\n');
    // Splitting 100,000 newline-ended lines on '\n' gives 100,001 parts, the last of them empty.
    QCOMPARE(logged.size(), 100001); // the last line ends with a newline
    QCOMPARE(logged.at(0), QByteArray("1"));
    QCOMPARE(logged.at(99999), QByteArray("100000"));
}

void tst_ServerConsole::notesKeepTheirPlaceAndComeWithTheOutput() {
    ServerConsole console(m_logFolder);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    const ConsoleLines& shown = console.lines();
    console.appendOutput("before\nsplit ");
    // The note arrives while "split " is still unfinished, yet it is placed before that line,
    // which becomes row 2 once "line\n" completes it.
    console.noteEvent(QStringLiteral("restarted"));
    console.appendOutput("line\nafter\n");
    QTRY_COMPARE(shown.rowCount(), 4);
    QCOMPARE(shown.line(0), QStringLiteral("before"));
    // Only the end is compared because notes carry a prefix closed by "] ".
    QVERIFY2(shown.line(1).endsWith(QStringLiteral("] restarted")), qPrintable(shown.line(1)));
    QCOMPARE(shown.line(2), QStringLiteral("split line"));
    QCOMPARE(shown.line(3), QStringLiteral("after"));

    // a note and the burst after it reach the view as one change, however much came
    QList<QByteArray> changes;
    for (const auto signal : {&ConsoleLines::rowsInserted, &ConsoleLines::rowsRemoved})
        connect(&shown, signal, this, [&changes] { changes << "rows"; });
    connect(&shown, &ConsoleLines::dataChanged, this, [&changes] { changes << "text"; });
    connect(&shown, &ConsoleLines::layoutChanged, this, [&changes] { changes << "layout"; });
    connect(&shown, &ConsoleLines::modelReset, this, [&changes] { changes << "reset"; });
    console.noteEvent(QStringLiteral("started again"));
    console.appendOutput(numberedLines(1, ServerConsole::scrollBackLines + 10));
    QTRY_COMPARE(lastLine(shown), QString::number(ServerConsole::scrollBackLines + 10));
    // However large, the note and the burst must reach the view as a single model reset, with no
    // row inserts or removals.
    QCOMPARE(changes, QList<QByteArray>{"reset"});
    QCOMPARE(firstLine(shown), QStringLiteral("11"));
}

void tst_ServerConsole::eachLineIsDecodedOnItsOwn() {
    // a Latin-1 line among UTF-8 ones, a CR LF end, and a last line the run leaves unfinished
    ServerConsole console(m_logFolder);
    // The lone byte 0xE9 is not valid UTF-8 and becomes U+FFFD in that line only, the CR of CR LF
    // is dropped, and the trailing incomplete 0xC3 is left pending.
    console.appendOutput("caf\xe9 in Latin-1\r\n"
                         "caf\xc3\xa9 in UTF-8\n"
                         "no end\xc3");
    // Ending the run flushes the pending "no end" piece as a third row.
    console.endRun();
    const ConsoleLines& shown = console.lines();
    QCOMPARE(shown.rowCount(), 3);
    QCOMPARE(shown.line(0), QStringLiteral("caf\uFFFD in Latin-1"));
    QCOMPARE(shown.line(1), QStringLiteral("caf\u00E9 in UTF-8"));
    QCOMPARE(shown.line(2), QStringLiteral("no end\uFFFD"));
    QCOMPARE(shown.data(shown.index(1)).toString(), shown.line(1));
    QCOMPARE(shown.text(),
             QStringList({shown.line(0), shown.line(1), shown.line(2)}).join(QLatin1Char('\n')));
    // widestLine is measured at least in characters, so it is never smaller than a shown line's
    // length.
    QVERIFY(shown.widestLine() >= shown.line(0).size());
}

void tst_ServerConsole::scrollBackKeepsTheNewestLines_data() {
    // the lines of each batch of output, shown one by one; a batch comes in pieces of 1,000 lines
    QTest::addColumn<QList<int>>("batches");
    const int full = ServerConsole::scrollBackLines;
    // Each row gives a number of lines per batch; the lines are numbered from 1 across all
    // batches, so the first kept line is written - kept + 1.
    QTest::newRow("one batch beyond the scroll-back") << QList<int>{full + 700};
    QTest::newRow("a few lines into a full console") << QList<int>{full, 10};
    // Here written = 2 * full - 300 and kept = full, so the first line kept is full - 299.
    QTest::newRow("most of the scroll-back into a full console") << QList<int>{full, full - 300};
    QTest::newRow("small batches filling it") << QList<int>{full - 3, 2, 2, 2};
    QTest::newRow("a burst of megabytes") << QList<int>{300000};
    QTest::newRow("a burst into a full console") << QList<int>{full, full + 500};
}

void tst_ServerConsole::scrollBackKeepsTheNewestLines() {
    QFETCH(QList<int>, batches);
    ServerConsole console(m_logFolder);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    const ConsoleLines& shown = console.lines();
    int written = 0;
    for (const int lines : batches) {
        // The lines are sent in calls of at most 1,000, so the 300,000-line row makes 300
        // appendOutput calls.
        for (int piece = 0; piece < lines; piece += 1000) {
            QByteArray bytes;
            for (int i = piece; i < std::min(lines, piece + 1000); ++i)
                bytes += QByteArray::number(++written) + '\n';
            console.appendOutput(bytes);
        }
        // Waiting for each batch's last line before the next makes every batch land on what the
        // one before it already showed.
        QTRY_COMPARE(lastLine(shown), QString::number(written));
    }
    const int kept = std::min(written, ServerConsole::scrollBackLines);
    QCOMPARE(shown.rowCount(), kept);
    QCOMPARE(firstLine(shown), QString::number(written - kept + 1));
    // the view follows the newest line
    QListView& output = console.output();
    const QScrollBar* bar = output.verticalScrollBar();
    // A maximum above zero means the view really scrolls, so sitting at the maximum shows that it
    // followed the newest line.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    const QModelIndex newest = shown.index(kept - 1);
    QVERIFY(output.viewport()->rect().contains(output.visualRect(newest)));
}

void tst_ServerConsole::staysWhereTheOperatorScrolledUp() {
    ServerConsole console(m_logFolder);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    const ConsoleLines& shown = console.lines();
    const QScrollBar* bar = console.output().verticalScrollBar();
    console.appendOutput(numberedLines(1, 200));
    QTRY_COMPARE(lastLine(shown), QStringLiteral("200"));
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());

    // scrolled up to read, the operator keeps the place while output comes
    console.output().verticalScrollBar()->setValue(0);
    console.appendOutput(numberedLines(201, 300));
    QTRY_COMPARE(lastLine(shown), QStringLiteral("300"));
    QCOMPARE(bar->value(), 0);
    // The value stays 0 and row 0 is still at the top after 100 more lines, so the place was kept.
    QVERIFY(console.output().indexAt(QPoint(1, 1)) == shown.index(0));

    // back at the bottom, the view follows again
    console.output().scrollToBottom();
    console.appendOutput(numberedLines(301, 310));
    QTRY_COMPARE(lastLine(shown), QStringLiteral("310"));
    QCOMPARE(bar->value(), bar->maximum());
}

void tst_ServerConsole::copiesTheSelectedLines() {
    ServerConsole console(m_logFolder);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    console.appendOutput("first\nsecond\nthird\nfourth\n");
    console.endRun();
    QListView& output = console.output();
    const ConsoleLines& shown = console.lines();
    QCOMPARE(shown.rowCount(), 4);

    // picked out of order with the mouse, Ctrl held: copied in the order shown, one line each
    QTest::mouseClick(output.viewport(), Qt::LeftButton, {}, output.visualRect(shown.index(3)).center());
    // Ctrl-clicking adds row 1 after row 3, yet the copy lists rows in display order, one per
    // line.
    QTest::mouseClick(output.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      output.visualRect(shown.index(1)).center());
    QCOMPARE(output.selectionModel()->selectedRows().size(), 2);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&output, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second\nfourth"));

    // a range from the keyboard, copied from the context menu's entry
    QTest::keyClick(&output, Qt::Key_Home);
    QTest::keyClick(&output, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&output, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(output.contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction* copy = nullptr;
    for (QAction* action : output.actions())
        copy = action->text() == QStringLiteral("Copy") ? action : copy;
    QVERIFY(copy);
    QGuiApplication::clipboard()->clear();
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first\nsecond\nthird"));
}

void tst_ServerConsole::longLinesAreShownWhole_data() {
    // lines before the long one, and lines in the batch that brings it
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("batch");
    // The first row adds one long line to a full console; the second sends a batch longer than the
    // scroll-back, so every earlier row is replaced.
    QTest::newRow("a line into a full console") << ServerConsole::scrollBackLines << 1;
    QTest::newRow("a burst that replaces every line")
        << ServerConsole::scrollBackLines << ServerConsole::scrollBackLines + 10;
}

void tst_ServerConsole::longLinesAreShownWhole() {
    QFETCH(int, before);
    QFETCH(int, batch);
    ServerConsole console(m_logFolder);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    console.appendOutput(numberedLines(1, before));
    QTRY_COMPARE(console.lines().rowCount(), before);

    // The line is 306 characters: "L_", 300 x's and "_end".
    const QByteArray longLine = "L_" + QByteArray(300, 'x') + "_end";
    // batch - 1 short lines come first, so the long line is always the last row.
    console.appendOutput(numberedLines(1, batch - 1) + longLine + '\n');
    const ConsoleLines& shown = console.lines();
    QTRY_COMPARE(lastLine(shown), QString::fromLatin1(longLine));
    QListView& output = console.output();
    const QRect row = output.visualRect(shown.index(shown.rowCount() - 1));
    // The row must be wider than the whole text, meaning the row is not cut to the viewport's
    // width.
    QVERIFY2(row.width() > output.fontMetrics().horizontalAdvance(QString::fromLatin1(longLine)),
             qPrintable(QString::number(row.width())));
    // the end of the line can be scrolled to
    const QScrollBar* across = output.horizontalScrollBar();
    // The horizontal range plus the visible width must reach the row's full width, so its end can
    // be scrolled into view.
    QVERIFY(across->maximum() + output.viewport()->width() >= row.width());
}

// A server writes 200 MB without a line feed: the console shows its first 64 KiB with a mark and
// goes on with the lines after it, and the launcher's memory grows far less than the output.
void tst_ServerConsole::endlessLineIsCutInBoundedMemory() {
    ServerConsole& console = partsOf(*m_form).console;
    control<QAction>(*m_form, "mnuConsole").trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QSignalSpy ended(&partsOf(*m_form).supervision.output(), &ServerOutputCapture::outputEnded);
    // This writes 200,000,000 x's with no newline, then one newline and a short line.
    PipedCommand server("head -c 200000000 /dev/zero | tr '\\0' x; echo; echo 'after the long line'");
    QVERIFY(server.started());
    // The peak is reset after the shell starts, so VmHWM later counts only what the run itself
    // added.
    QVERIFY(resetPeakResident());
    const qint64 idleKiB = statusKiB("VmRSS");
    QVERIFY(idleKiB > 0);

    partsOf(*m_form).supervision.output().beginRun(server.readEnd(), QDateTime::currentDateTime());
    QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 1, 600000);
    // Growth is the run's peak minus the idle figure; the limit of 65,536 KiB is far below the
    // output's roughly 195,312 KiB.
    const qint64 growthKiB = statusKiB("VmHWM") - idleKiB;
    qInfo("grew by %lld KiB", growthKiB);
    QVERIFY2(growthKiB < 64 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(growthKiB)));

    const ConsoleLines& shown = console.lines();
    QTRY_COMPARE(lastLine(shown), QStringLiteral("after the long line"));
    // The three rows are the start note, the cut line and the line after it.
    QCOMPARE(shown.rowCount(), 3); // the launcher's note, the cut line, the line after it
    // The cut line keeps only its first OutputLines::longestLine characters, followed by the cut
    // mark.
    QCOMPARE(shown.line(1), QString(OutputLines::longestLine, u'x') + QString::fromLatin1(lineCutMark()));
    // the run's log keeps the end of the output, within its limit
    const QStringList logs = ServerLogFolder(m_logFolder).runLogs();
    QCOMPARE(logs.size(), 1);
    QFile log(logs.first());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.size() <= ServerLogFolder::defaultLimitBytes);
    // The last 24 bytes are "xxx\n" (4) followed by "after the long line\n" (20), so the log ends
    // with the run's own final bytes.
    QVERIFY(log.seek(log.size() - 24));
    QCOMPARE(log.readAll(), QByteArray("xxx\nafter the long line\n"));
}

QTEST_MAIN(tst_ServerConsole)
#include "tst_ServerConsole.moc"
