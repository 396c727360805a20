// Whether and how a program can be started: its folder and file, and Windows programs off Windows.
#include "TestSupport.h"
#include "core/process/ProgramStart.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tw;
using Kind = StartProblem::Kind;

namespace {
const QString wine = QStringLiteral("/usr/bin/wine");
const QByteArray windowsImage("MZ a Windows program");
// Contents written as hlds.exe by the decision rows: off Windows, with Wine found, rows with the
// first are expected to be run through Wine, and rows with the second are expected to be run as
// they are.
const QByteArray nativeImage("\x7f"
                             "ELF a native program");
} // namespace

class tst_ProgramStart : public QObject {
    Q_OBJECT
private slots:
    void decision_data();
    void decision();
    void noFolderChosen();
    void messagesNameThePath();
};

void tst_ProgramStart::decision_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QByteArray>("programBytes"); // null: no program file
    QTest::addColumn<bool>("windowsHost");
    QTest::addColumn<QString>("wineProgram");
    // The value is an int so that one column can hold either -1 or any StartProblem::Kind.
    QTest::addColumn<int>("problem"); // -1: the program starts
    QTest::addColumn<bool>("throughWine");

    QTest::newRow("native program") << true << nativeImage << false << wine << -1 << false;
    QTest::newRow("Windows program, Wine found") << true << windowsImage << false << wine << -1 << true;
    QTest::newRow("Windows program, no Wine")
        << true << windowsImage << false << QString() << int(Kind::WineNeeded) << false;
    QTest::newRow("Windows program on Windows") << true << windowsImage << true << QString() << -1 << false;
    // An empty hlds.exe is expected to start as it is, without Wine, even though no Wine program
    // is given.
    QTest::newRow("empty program file") << true << QByteArray("") << false << QString() << -1 << false;
    QTest::newRow("program missing") << true << QByteArray() << false << wine << int(Kind::ProgramMissing)
                                     << false;
    // With the folder missing, the reported path is the folder rather than the program (see the
    // comparison below).
    QTest::newRow("folder missing") << false << QByteArray() << false << wine << int(Kind::FolderMissing)
                                    << false;
}

void tst_ProgramStart::decision() {
    QFETCH(bool, folderExists);
    QFETCH(QByteArray, programBytes);
    QFETCH(bool, windowsHost);
    QFETCH(QString, wineProgram);
    QFETCH(int, problem);
    QFETCH(bool, throughWine);

    QTemporaryDir root;
    // The blank, the semicolon and "$(x)" in the folder name check that paths reach the prepared
    // call exactly as given; the passing rows compare them unchanged.
    const QString folder =
        root.path() + (folderExists ? QStringLiteral("/Half Life; $(x)") : QStringLiteral("/gone"));
    if (folderExists)
        QVERIFY(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/hlds.exe");
    if (!programBytes.isNull())
        test::writeFile(program, programBytes);
    const ProgramCall call{program, {QStringLiteral("-game"), QStringLiteral("cstrike")}, folder};

    // An empty wineProgram stands for a host where no Wine was found.
    const auto prepared = prepareStart(call, StartHost{windowsHost, wineProgram});
    if (problem >= 0) {
        const auto* found = std::get_if<StartProblem>(&prepared);
        QVERIFY(found);
        QCOMPARE(int(found->kind), problem);
        // Problems report their path with native separators, so the expected path is converted the
        // same way.
        QCOMPARE(found->path,
                 QDir::toNativeSeparators(problem == int(Kind::FolderMissing) ? folder : program));
        return;
    }
    const auto* ready = std::get_if<ProgramCall>(&prepared);
    QVERIFY(ready);
    if (!throughWine) {
        // Without Wine the call comes back exactly as it went in: same program, arguments and
        // folder.
        QCOMPARE(*ready, call);
        return;
    }
    QCOMPARE(ready->program, wineProgram);
    // Wine is run with the program as its first argument and the original arguments after it, e.g.
    // {".../hlds.exe", "-game", "cstrike"}.
    QCOMPARE(ready->arguments, QStringList{program} + call.arguments);
    QCOMPARE(ready->workingDir, folder);
}

void tst_ProgramStart::noFolderChosen() {
    // An empty working folder fails as NoFolderChosen before anything else is looked at, even
    // though Wine is available.
    const auto prepared =
        prepareStart(ProgramCall{QStringLiteral("hlds.exe"), {}, {}}, StartHost{false, wine});
    const auto* found = std::get_if<StartProblem>(&prepared);
    QVERIFY(found);
    QCOMPARE(found->kind, Kind::NoFolderChosen);
}

void tst_ProgramStart::messagesNameThePath() {
    const QString path = QStringLiteral("/srv/Half Life/hlds.exe");
    // Each message must contain the path; the kind's number is printed so a failure shows which
    // kind lacked it.
    for (const Kind kind :
         {Kind::NoFolderChosen, Kind::FolderMissing, Kind::ProgramMissing, Kind::WineNeeded})
        QVERIFY2(startProblemText(StartProblem{kind, path}).contains(path),
                 qPrintable(QString::number(int(kind))));
    QVERIFY(startProblemText(StartProblem{Kind::WineNeeded, path}).contains(QStringLiteral("Wine")));
}

QTEST_GUILESS_MAIN(tst_ProgramStart)
#include "tst_ProgramStart.moc"
