// server.cfg write -> read -> write is a fixed point on every form state: random values in every
// field server.cfg carries are saved, the form is scrambled, the file is read back into it and
// saved again, and the second file equals the first byte for byte. A real main window does the
// reading and writing. TARNWICK_FUZZ_SEED / TARNWICK_FUZZ_ROUNDS repeat or lengthen a run.
#include "RandomInput.h"
#include "TestSupport.h"
#include "core/servercfg/ServerVariableTable.h"
#include "gui/servercfg/ServerCfgFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace tw;
using namespace tw::test;

namespace {

// Random values in every control whose edit rewrites server.cfg, without writing: the form is
// marked as being loaded meanwhile, as it is while server.cfg is read.
void scramble(Form1& form, RandomInput& random) {
    const bool held = partsOf(form).serverCfg.editsHeld();
    partsOf(form).serverCfg.setEditsHeld(true);
    const VariableFieldControls controls(form);
    for (const QString& field : writeOnEditFields()) {
        QWidget* control = controls.control(field);
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(random.text(24));
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            box->setCheckState(Qt::CheckState(random.number(0, 2)));
        else if (auto* list = qobject_cast<QComboBox*>(control))
            list->setCurrentIndex(random.number(-1, list->count() - 1));
        else
            qFatal("no control shows the field %s", qPrintable(field));
    }
    partsOf(form).serverCfg.setEditsHeld(held);
}

// The first line where two files differ, both ways, for the failure message.
QString firstDifference(const QByteArray& first, const QByteArray& second) {
    const QList<QByteArray> a = first.split('\n'), b = second.split('\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral("line %1 was %2, became %3")
                .arg(i + 1)
                .arg(QString::fromLatin1(a.value(i).toHex(' ')), QString::fromLatin1(b.value(i).toHex(' ')));
    return {};
}

} // namespace

class tst_ServerCfgFixedPoint : public QObject {
    Q_OBJECT
private slots:
    void writeReadWriteIsAFixedPoint();
};

void tst_ServerCfgFixedPoint::writeReadWriteIsAFixedPoint() {
    DemoCopy demo;
    RecordingPrompts prompts;
    auto form = makeForm(demo.root(), prompts);
    form->Form_Load();
    QVERIFY2(prompts.messages.empty(), qPrintable(prompts.texts().join(u'\n')));
    const QString path = demo.mod(QStringLiteral("server.cfg"));
    ServerCfgFields& serverCfg = partsOf(*form).serverCfg;

    RandomInput random;
    const int rounds = fuzzRounds(4000);
    for (int round = 0; round < rounds; ++round) {
        const QString where = QStringLiteral("seed %1, round %2").arg(random.seed()).arg(round);
        scramble(*form, random);
        QVERIFY2(!serverCfg.WriteServerCfg(), qPrintable(where));
        const QByteArray first = readFile(path);
        // The one documented exception: "no chase-camera mode" is written without a blank before
        // its "-1", so the reader takes the whole line, finds no number and selects "Classic".
        QByteArray expected = first;
        if (control<QComboBox>(*form, "cmbChaseCam").currentIndex() == -1)
            expected.replace("\r\nmp_chasecam-1\r\n", "\r\nmp_chasecam 0\r\n");

        scramble(*form, random);
        const Outcome reading = serverCfg.ReadServerCfg();
        QVERIFY2(!reading,
                 qPrintable(where + QStringLiteral(": ") + (reading ? reading->detail : QString())));
        QVERIFY2(!serverCfg.WriteServerCfg(), qPrintable(where));
        const QByteArray second = readFile(path);
        QVERIFY2(second == expected,
                 qPrintable(where + QStringLiteral(": ") + firstDifference(expected, second)));
    }
    QVERIFY(prompts.messages.empty());
}

QTEST_MAIN(tst_ServerCfgFixedPoint)
#include "tst_ServerCfgFixedPoint.moc"
