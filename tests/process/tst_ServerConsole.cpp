// "Server Console": the menu item, the window, and a real process's output shown live.
#include "PipedCommand.h"
#include "TestSupport.h"
#include "core/process/ServerOutputCapture.h"
#include "gui/console/ServerConsole.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

using namespace tw;
using tw::test::control;
using tw::test::PipedCommand;

class tst_ServerConsole : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menuOpensAWindowBesideTheMainWindow();
    void showsTheServersLinesAsTheyCome();
    void fastWriterIsShownAndKept();
    void scrollBackKeepsTheNewestLines_data();
    void scrollBackKeepsTheNewestLines();

private:
    std::unique_ptr<test::DemoCopy> m_demo;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<Form1> m_form;
    QString m_logFolder;
};

void tst_ServerConsole::init() {
    m_demo = std::make_unique<test::DemoCopy>();
    m_prompts = std::make_unique<test::RecordingPrompts>();
    m_logFolder = m_demo->root() + QStringLiteral("/user data/server-logs");
    Environment env;
    env.serverLogFolder = m_logFolder;
    m_form = test::makeForm(m_demo->root(), *m_prompts, env);
}

void tst_ServerConsole::cleanup() {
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
    ServerConsole& console = m_form->console();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QVERIFY(console.isWindow());
    QVERIFY(!console.isModal());
    QCOMPARE(console.windowTitle(), QStringLiteral("Server Console"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(m_form->isEnabled());

    QPlainTextEdit& output = console.output();
    QVERIFY(output.isReadOnly());
    QVERIFY(output.maximumBlockCount() >= 2000);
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
    ServerConsole& console = m_form->console();
    control<QAction>(*m_form, "mnuConsole").trigger();
    PipedCommand server("echo 'Server started on port 27015'; echo 'warning: low memory' >&2; "
                        "printf 'no newline yet'; exec sleep 30");
    QVERIFY(server.started());
    m_form->serverOutput().beginRun(server.readEnd(), QDateTime::currentDateTime());

    QTRY_VERIFY(console.output().toPlainText().contains(QStringLiteral("warning: low memory")));
    const QStringList lines = console.output().toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 3); // the launcher's note, then the two whole lines
    QVERIFY(lines[0].contains(QStringLiteral("Server started; its output is kept in")));
    QVERIFY(lines[0].contains(QDir::toNativeSeparators(m_logFolder)));
    QCOMPARE(lines[1], QStringLiteral("Server started on port 27015"));
    QCOMPARE(lines[2], QStringLiteral("warning: low memory"));

    // the unfinished line is shown once the server's output ends
    server.end();
    QTRY_VERIFY(console.output().toPlainText().endsWith(QStringLiteral("\nno newline yet")));
}

void tst_ServerConsole::fastWriterIsShownAndKept() {
    ServerConsole& console = m_form->console();
    control<QAction>(*m_form, "mnuConsole").trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QSignalSpy ended(&m_form->serverOutput(), &ServerOutputCapture::outputEnded);
    PipedCommand server("seq 1 100000");
    QVERIFY(server.started());
    m_form->serverOutput().beginRun(server.readEnd(), QDateTime::currentDateTime());

    QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 1, 120000);
    QTRY_VERIFY(server.hasEnded());
    QPlainTextEdit& output = console.output();
    QCOMPARE(output.blockCount(), ServerConsole::scrollBackLines);
    QCOMPARE(output.document()->lastBlock().text(), QStringLiteral("100000"));
    QCOMPARE(output.document()->firstBlock().text(),
             QString::number(100000 - ServerConsole::scrollBackLines + 1));

    // the run's log holds every line
    const QStringList logs = ServerLogFolder(m_logFolder).runLogs();
    QCOMPARE(logs.size(), 1);
    const QList<QByteArray> logged = test::readFile(logs.first()).split('\n');
    QCOMPARE(logged.size(), 100001); // the last line ends with a newline
    QCOMPARE(logged.at(0), QByteArray("1"));
    QCOMPARE(logged.at(99999), QByteArray("100000"));
}

void tst_ServerConsole::scrollBackKeepsTheNewestLines_data() {
    // the lines of each batch of output, shown one by one; a batch comes in pieces of 1,000 lines
    QTest::addColumn<QList<int>>("batches");
    const int full = ServerConsole::scrollBackLines;
    QTest::newRow("one batch beyond the scroll-back") << QList<int>{full + 700};
    QTest::newRow("a few lines into a full console") << QList<int>{full, 10};
    QTest::newRow("most of the scroll-back into a full console") << QList<int>{full, full - 300};
    QTest::newRow("small batches filling it") << QList<int>{full - 3, 2, 2, 2};
    QTest::newRow("a burst of megabytes") << QList<int>{300000};
}

void tst_ServerConsole::scrollBackKeepsTheNewestLines() {
    QFETCH(QList<int>, batches);
    ServerConsole console(m_logFolder);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    QPlainTextEdit& output = console.output();
    int written = 0;
    for (const int lines : batches) {
        for (int piece = 0; piece < lines; piece += 1000) {
            QByteArray bytes;
            for (int i = piece; i < std::min(lines, piece + 1000); ++i)
                bytes += QByteArray::number(++written) + '\n';
            console.appendOutput(bytes);
        }
        QTRY_COMPARE(output.document()->lastBlock().text(), QString::number(written));
    }
    const int kept = std::min(written, ServerConsole::scrollBackLines);
    QCOMPARE(output.blockCount(), kept);
    QCOMPARE(output.document()->firstBlock().text(), QString::number(written - kept + 1));
    // the view follows the newest line
    const QScrollBar* bar = output.verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
}

QTEST_MAIN(tst_ServerConsole)
#include "tst_ServerConsole.moc"
