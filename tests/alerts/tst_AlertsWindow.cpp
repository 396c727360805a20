// The window's faces of planned restarts and alerts, driven as an operator would: the Scheduler
// tab's "Planned Restart" box, and the "Alerts" window with its test alert to a real web server on
// loopback. What is set comes back in a new window and is saved in tarnwick.ini, for its owner alone.
#include "LoopbackHttp.h"
#include "TestSupport.h"
#include "core/alerts/IncidentReporter.h"
#include "core/settings/Settings.h"
#include "core/supervision/Supervision.h"
#include "gui/window/Form1.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace tw;
using namespace tw::test;

class tst_AlertsWindow : public QObject {
    Q_OBJECT
private slots:
    void plannedRestartIsSetOnTheSchedulerTab();
    void alertsAreSetAndTested();
    void incidentsShowInTheConsole();
};

void tst_AlertsWindow::plannedRestartIsSetOnTheSchedulerTab() {
    DemoCopy demo;
    RecordingPrompts prompts;
    {
        std::unique_ptr<Form1> form = makeForm(demo.root(), prompts);
        form->Form_Load();
        // Each click toggles its box; the settings reflect the change while the form is still
        // open.
        QTest::mouseClick(&control<QCheckBox>(*form, "chkPlannedRestart"), Qt::LeftButton);
        control<QTimeEdit>(*form, "txtRestartAt").setTime(QTime(5, 30));
        QTest::mouseClick(&control<QCheckBox>(*form, "chkOnlyWhenEmpty"), Qt::LeftButton);
        const PlannedRestartSettings& planned = partsOf(*form).settings.value().plannedRestart;
        QVERIFY(planned.enabled);
        // The time edit's 5:30 is stored as the text 05:30.
        QCOMPARE(planned.at, QStringLiteral("05:30"));
        QVERIFY(planned.onlyWhenEmpty);
    }
    QFile ini(demo.root() + QStringLiteral("/tarnwick.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // The file itself carries the section and key; on failure its text is printed.
    QVERIFY2(text.contains("[PlannedRestart]") && text.contains("At=05:30"), text.constData());
    // A second form on the same folder must load all three values back.
    std::unique_ptr<Form1> again = makeForm(demo.root(), prompts);
    again->Form_Load();
    QVERIFY(control<QCheckBox>(*again, "chkPlannedRestart").isChecked());
    QCOMPARE(control<QTimeEdit>(*again, "txtRestartAt").time(), QTime(5, 30));
    QVERIFY(control<QCheckBox>(*again, "chkOnlyWhenEmpty").isChecked());
    // No prompt was shown in either form.
    QVERIFY(prompts.messages.empty());
}

void tst_AlertsWindow::alertsAreSetAndTested() {
    DemoCopy demo;
    RecordingPrompts prompts;
    LoopbackHttp receiver;
    // The loopback server answers with status 200.
    receiver.answerWith(200);
    std::unique_ptr<Form1> form = makeForm(demo.root(), prompts);
    form->Form_Load();
    control<QAction>(*form, "mnuAlerts").trigger();
    auto& url = control<QLineEdit>(*form, "txtWebhookUrl");
    // QTRY_VERIFY waits for the window to open.
    QTRY_VERIFY(url.isVisible());
    // The address is masked except while being edited.
    QCOMPARE(url.echoMode(), QLineEdit::PasswordEchoOnEdit);

    // not http(s): refused with the reason, nothing saved
    url.setText(QStringLiteral("file:///etc/passwd"));
    // Return asks the window to accept; here it refuses with one prompt and stays open.
    QTest::keyClick(url.window(), Qt::Key_Return);
    QCOMPARE(prompts.texts(),
             QStringList{QStringLiteral("Only http and https addresses can be used for a webhook.")});
    QVERIFY(url.isVisible());
    QVERIFY(partsOf(*form).settings.value().alerts.webhookUrl.isEmpty());

    // the test alert goes to the address as typed, and its answer is shown
    url.setText(receiver.url(QStringLiteral("/hook/SECRET")));
    // Unchecking backUp, which starts checked, makes it the one kind listed in off.
    QTest::mouseClick(&control<QCheckBox>(*form, "chkAlert_backUp"), Qt::LeftButton);
    // The test alert goes out before anything is saved, to the text typed so far.
    QTest::mouseClick(&control<QPushButton>(*form, "cmdTestAlert"), Qt::LeftButton);
    // The label shows the answer's status; up to 20 s are allowed for the round trip.
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>(*form, "lblTestAlert").text(),
                              QStringLiteral("Received: 200 Answer"), 20000);
    QCOMPARE(receiver.received().size(), 1);
    // Exactly one request arrived, and its body mentions the test alert.
    QVERIFY(receiver.received().at(0).body.contains("test alert"));

    // This time Return saves and closes the window.
    QTest::keyClick(url.window(), Qt::Key_Return);
    QTRY_VERIFY(!url.isVisible());
    const AlertSettings& alerts = partsOf(*form).settings.value().alerts;
    QCOMPARE(alerts.webhookUrl, receiver.url(QStringLiteral("/hook/SECRET")));
    QCOMPARE(alerts.off, QStringList{QStringLiteral("backUp")});
#ifndef Q_OS_WIN
    // Outside Windows the settings file must be readable and writable by its owner only: mode
    // 0600.
    struct stat ini {};
    QCOMPARE(::stat(QFile::encodeName(demo.root() + QStringLiteral("/tarnwick.ini")).constData(), &ini), 0);
    QCOMPARE(ini.st_mode & 0777, mode_t(0600));
#endif
}

void tst_AlertsWindow::incidentsShowInTheConsole() {
    DemoCopy demo;
    RecordingPrompts prompts;
    std::unique_ptr<Form1> form = makeForm(demo.root(), prompts);
    form->Form_Load();
    IncidentReporter& incidents = partsOf(*form).supervision.incidents();
    // An incident reported before the console opens must already be listed.
    incidents.report(
        Alert{AlertKind::Crashed, QStringLiteral("crashed"), {}, QStringLiteral("/logs/run-1.log")});
    control<QAction>(*form, "mnuConsole").trigger();
    auto& list = control<QListWidget>(*form, "lstIncidents");
    QTRY_VERIFY(list.isVisible());
    QCOMPARE(list.count(), 1);
    // Each row ends in two blanks and the detail; its tooltip names the log path in native
    // separators.
    QVERIFY(list.item(0)->text().endsWith(QStringLiteral("  crashed")));
    QCOMPARE(list.item(0)->toolTip(),
             QStringLiteral("Log: ") + QDir::toNativeSeparators(QStringLiteral("/logs/run-1.log")));
    // a new incident shows at once, on top
    incidents.report(Alert{AlertKind::BackUp, QStringLiteral("running again after 1 restart"), {}, {}});
    // No QTRY here: the second incident must be listed at once, at row 0.
    QCOMPARE(list.count(), 2);
    QVERIFY(list.item(0)->text().endsWith(QStringLiteral("  running again after 1 restart")));
    QCOMPARE(list.accessibleName(), QStringLiteral("Incidents"));
}

QTEST_MAIN(tst_AlertsWindow)
#include "tst_AlertsWindow.moc"
