// "Restart If Hung": off by default, kept in the launcher's own options file, hlds.cfg untouched.
#include "TestSupport.h"
#include "core/files/LauncherOptions.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QTest>

using namespace tw;

// Every slot builds a fresh demo copy or read-only folder, so no saved option carries over from
// one test to the next.
class tst_RestartIfHung : public QObject {
    Q_OBJECT
private slots:
    void readAtStartUp_data();
    void readAtStartUp();
    void savedOnChange();
    void failedSaveIsReported();
};

void tst_RestartIfHung::readAtStartUp_data() {
    // A null QByteArray writes no file at all, while an empty one would write an empty file;
    // isNull keeps the two apart.
    QTest::addColumn<QByteArray>("options"); // null: no options file
    QTest::addColumn<bool>("ticked");

    QTest::newRow("no options file") << QByteArray() << false;
    QTest::newRow("saved on") << QByteArray("[Server]\nRestartIfHung=true\n") << true;
    QTest::newRow("saved off") << QByteArray("[Server]\nRestartIfHung=false\n") << false;
    // A file whose only section is another one leaves the box at its default, unticked.
    QTest::newRow("other options only") << QByteArray("[Other]\nX=1\n") << false;
}

void tst_RestartIfHung::readAtStartUp() {
    QFETCH(QByteArray, options);
    QFETCH(bool, ticked);
    test::DemoCopy demo;
    if (!options.isNull())
        test::writeFile(demo.root() + QStringLiteral("/tarnwick.ini"), options);
    test::RecordingPrompts prompts;
    auto form = test::makeForm(demo.root(), prompts);
    form->Form_Load();
    QCheckBox* box = &test::control<QCheckBox>(*form, "chkRestartIfHung");
    QCOMPARE(box->isChecked(), ticked);
    // beside "Always Up", on the Command Line tab
    QCOMPARE(box->parentWidget(), test::control<QCheckBox>(*form, "ChkAlwaysUp").parentWidget());
}

void tst_RestartIfHung::savedOnChange() {
    test::DemoCopy demo;
    // hlds.cfg is read before any edit so it can be compared byte for byte once the first form is
    // gone.
    const QByteArray hldsCfg = test::readFile(demo.root() + QStringLiteral("/hlds.cfg"));
    test::RecordingPrompts prompts;
    {
        auto form = test::makeForm(demo.root(), prompts);
        form->Form_Load();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The window is shown and a tab selected so that the box gets a real mouse click.
        test::control<QTabWidget>(*form, "SSTab1").setCurrentIndex(0);
        QTest::mouseClick(&test::control<QCheckBox>(*form, "chkRestartIfHung"), Qt::LeftButton);
        QVERIFY(test::control<QCheckBox>(*form, "chkRestartIfHung").isChecked());
        // saved at once, before the window closes
        QVERIFY(LauncherOptions(demo.root() + QStringLiteral("/tarnwick.ini")).restartIfHung());
    }
    QCOMPARE(test::readFile(demo.root() + QStringLiteral("/hlds.cfg")), hldsCfg);
    {
        auto form = test::makeForm(demo.root(), prompts);
        form->Form_Load();
        QVERIFY(test::control<QCheckBox>(*form, "chkRestartIfHung").isChecked());
        // A change made by setChecked, not by a click, must also be saved, as the read after this
        // block shows.
        test::control<QCheckBox>(*form, "chkRestartIfHung").setChecked(false);
    }
    QVERIFY(!LauncherOptions(demo.root() + QStringLiteral("/tarnwick.ini")).restartIfHung());
    // Neither load nor save may prompt the operator.
    QVERIFY(prompts.messages.empty());
}

void tst_RestartIfHung::failedSaveIsReported() {
    // If the platform cannot make the folder read-only, problem() explains why and the test is
    // skipped rather than failed.
    test::ReadOnlyFolder folder({{QStringLiteral("Mods.txt"), "\"cstrike\"\r\n"},
                                 {QStringLiteral("tarnwick.ini"), "[Server]\nRestartIfHung=false\n"}});
    if (!folder.problem().isEmpty())
        QSKIP(qPrintable(folder.problem()));
    test::RecordingPrompts prompts;
    auto form = test::makeForm(folder.path(), prompts);
    // No Form_Load runs here; ticking the box alone starts the save that fails.
    test::control<QCheckBox>(*form, "chkRestartIfHung").setChecked(true);
    QCOMPARE(prompts.texts().size(), 1);
    QVERIFY(prompts.texts().first().contains(QStringLiteral("Cannot save the launcher's options")));
    // The failed save leaves the file's bytes as they were.
    QCOMPARE(test::readFile(folder.path() + QStringLiteral("/tarnwick.ini")),
             QByteArray("[Server]\nRestartIfHung=false\n"));
}

QTEST_MAIN(tst_RestartIfHung)
#include "tst_RestartIfHung.moc"
