// Tests reach the window's controls by object name: menus and their entries as well as widgets,
// and a lookup that cannot find exactly one control says why instead of handing back nothing.
#include "TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace tw;
using namespace tw::test;

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void menusEntriesAndPromotedBoxesAreFound();
    void failedLookupSaysWhy_data();
    void failedLookupSaysWhy();

private:
    RecordingPrompts m_prompts;
    std::unique_ptr<Form1> m_form;
};

void ControlsTest::init() {
    m_prompts = {};
    QTemporaryDir empty;
    m_form = makeForm(empty.path(), m_prompts);
}

void ControlsTest::cleanup() {
    m_form.reset();
}

void ControlsTest::menusEntriesAndPromotedBoxesAreFound() {
    QMenu& server = control<QMenu>(*m_form, "mnuServer");
    QAction& start = control<QAction>(*m_form, "mnuStart");
    QCOMPARE(start.text(), QStringLiteral("Start Server"));
    QVERIFY(server.actions().contains(&start));
    QVERIFY(control<QMenu>(*m_form, "mnuFile").actions().contains(&control<QAction>(*m_form, "mnuVersion")));

    // the tray menu is the window's too, though the menu bar does not show it
    const QList<QAction*> tray = control<QMenu>(*m_form, "mnuPopupMenu").actions();
    QCOMPARE(tray.size(), 4);
    QCOMPARE(tray.first(), &control<QAction>(*m_form, "mnuTrayStart"));
    QCOMPARE(tray.last(), &control<QAction>(*m_form, "mnuQuit"));

    // the form's own check-box class is found as the QCheckBox it is
    QCOMPARE(control<QCheckBox>(*m_form, "chkFF").text(), QStringLiteral("Friendly Fire"));
}

void ControlsTest::failedLookupSaysWhy_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wantCheckBox"); // otherwise a QLineEdit is looked for
    QTest::addColumn<QString>("problem");
    QTest::newRow("no such name") << "chkNoSuchBox" << true
                                  << "tw::Form1 has no QCheckBox named \"chkNoSuchBox\"";
    QTest::newRow("another type") << "txtPath" << true
                                  << "\"txtPath\" in tw::Form1 is a QLineEdit, not a QCheckBox";
    QTest::newRow("a menu entry is no widget")
        << "mnuStart" << false << "\"mnuStart\" in tw::Form1 is a QAction, not a QLineEdit";
    QTest::newRow("the name twice") << "txtServer" << false
                                    << "tw::Form1 has 2 objects of type QLineEdit named \"txtServer\"";
}

void ControlsTest::failedLookupSaysWhy() {
    QFETCH(QString, name);
    QFETCH(bool, wantCheckBox);
    QFETCH(QString, problem);
    auto* second = new QLineEdit(m_form.get());
    second->setObjectName(QStringLiteral("txtServer"));
    const QByteArray objectName = name.toLatin1();
    QString found = QStringLiteral("not asked");

    QObject* result =
        findControl(*m_form, objectName.constData(),
                    wantCheckBox ? QCheckBox::staticMetaObject : QLineEdit::staticMetaObject, found);

    QCOMPARE(result, nullptr);
    QCOMPARE(found, problem);
}

QTEST_MAIN(ControlsTest)
#include "tst_controls.moc"
