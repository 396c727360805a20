// The launcher's three saved files on hostile disks: a read-only folder and a full file system.
// Each save fails with a box naming the file, the old file stays byte for byte, nothing is left
// beside it, the operator's edit stays in the window, and once space is free the save goes through.
// (A read-only file and a missing mod folder are covered per file in tests/servercfg and tests/editors.)
#include "SmallDisk.h"
#include "TestSupport.h"
#include "core/files/TextFile.h"
#include "core/servercfg/ServerCfgWriter.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace tw;
using namespace tw::test;

namespace {

const QString addedMap = QStringLiteral("de_hostile");
const QString addedLine = QStringLiteral("A line typed on a hostile disk");

// The demo's Half-Life folder as relative path -> bytes, with a server.cfg the launcher wrote.
std::map<QString, QByteArray> halfLifeFiles() {
    const QString demo = QStringLiteral(TARNWICK_DEMO_DIR "/HalfLife");
    std::map<QString, QByteArray> files;
    QDirIterator it(demo, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path.mid(demo.size() + 1)] = readFile(path);
    }
    QTemporaryDir scratch;
    const QString serverCfg = scratch.filePath(QStringLiteral("server.cfg"));
    if (writeServerCfgFile(serverCfg, renderServerCfg({})))
        qFatal("cannot write the starting server.cfg");
    files[QStringLiteral("cstrike/server.cfg")] = readFile(serverCfg);
    return files;
}

// One save of the operator's: the edit that saves (server.cfg saves on every edit), saving again
// once the disk has room, whether the window still shows the edit, and whether a file holds it.
struct Save {
    std::function<void(Form1&)> editAndSave;
    std::function<void(Form1&)> saveAgain;
    std::function<bool(Form1&)> editShown;
    QByteArray editText;
};

Save saveOf(const QString& file) {
    if (file == u"server.cfg")
        return {[](Form1& form) { control<QCheckBox>(form, "chkFF").click(); },
                [](Form1& form) { control<QAction>(form, "mnuUpdate").trigger(); },
                [](Form1& form) { return control<QCheckBox>(form, "chkFF").checkState() == Qt::Checked; },
                "mp_friendlyfire 1\r\n"};
    if (file == u"mapcycle.txt")
        return {[](Form1& form) {
                    control<QListWidget>(form, "lstMapCycle").addItem(addedMap);
                    control<QPushButton>(form, "cmdSave").click();
                },
                [](Form1& form) { control<QPushButton>(form, "cmdSave").click(); },
                [](Form1& form) {
                    const QListWidget& cycle = control<QListWidget>(form, "lstMapCycle");
                    return cycle.item(cycle.count() - 1)->text() == addedMap;
                },
                addedMap.toUtf8() + "\r\n"};
    return {
        [](Form1& form) {
            control<QLineEdit>(form, "txtMotdAdd").setText(addedLine);
            control<QPushButton>(form, "Command1").click();
            control<QPushButton>(form, "cmdMotdSave").click();
        },
        [](Form1& form) { control<QPushButton>(form, "cmdMotdSave").click(); },
        [](Form1& form) {
            return !control<QListWidget>(form, "lstMotd").findItems(addedLine, Qt::MatchExactly).isEmpty();
        },
        addedLine.toUtf8() + "\r\n"};
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class tst_HostileDisks : public QObject {
    Q_OBJECT
private slots:
    void failedSaveLosesNothing_data();
    void failedSaveLosesNothing();
};

void tst_HostileDisks::failedSaveLosesNothing_data() {
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("file");
    for (const char* disk : {"read-only folder", "full disk"})
        for (const char* file : {"server.cfg", "mapcycle.txt", "motd.txt"})
            QTest::addRow("%s, %s", disk, file) << QString::fromLatin1(disk) << QString::fromLatin1(file);
}

void tst_HostileDisks::failedSaveLosesNothing() {
    QFETCH(QString, disk);
    QFETCH(QString, file);

    const std::map<QString, QByteArray> files = halfLifeFiles();
    std::unique_ptr<ReadOnlyFolder> readOnly;
    std::unique_ptr<SmallDisk> small;
    QString halfLife;
    if (disk == u"read-only folder") {
        readOnly = std::make_unique<ReadOnlyFolder>(files);
        if (!readOnly->problem().isEmpty())
            QSKIP(qPrintable(readOnly->problem()));
        halfLife = readOnly->path();
    } else {
        small = std::make_unique<SmallDisk>(512);
        if (!small->problem().isEmpty())
            QSKIP(qPrintable(small->problem()));
        halfLife = small->path();
        for (const auto& [name, bytes] : files)
            writeFile(halfLife + QLatin1Char('/') + name, bytes);
    }
    const QString mod = halfLife + QStringLiteral("/cstrike");
    const QString target = mod + QLatin1Char('/') + file;

    DemoCopy launcher;
    writeFile(launcher.root() + QStringLiteral("/hlds.cfg"),
              "\"" + QFile::encodeName(halfLife) + "\",\"\"\r\n");
    RecordingPrompts prompts;
    auto form = makeForm(launcher.root(), prompts);
    form->Form_Load();
    QVERIFY2(prompts.messages.empty(), qPrintable(prompts.texts().join(u'\n')));
    if (small)
        QVERIFY(small->fill());
    const QStringList entriesBefore = entriesOf(mod);

    const Save save = saveOf(file);
    save.editAndSave(*form);

    QCOMPARE(readFile(target), files.at(QStringLiteral("cstrike/") + file));
    QCOMPARE(entriesOf(mod), entriesBefore);
    QCOMPARE(prompts.messages.size(), std::size_t(1));
    QVERIFY2(prompts.messages.front().text.contains(QDir::toNativeSeparators(target)),
             qPrintable(prompts.messages.front().text));
    QVERIFY(save.editShown(*form));

    if (small) {
        small->release();
        save.saveAgain(*form);
        QCOMPARE(prompts.messages.size(), std::size_t(1));
        QVERIFY2(readFile(target).contains(save.editText), qPrintable(QString::fromUtf8(readFile(target))));
    }
}

QTEST_MAIN(tst_HostileDisks)
#include "tst_HostileDisks.moc"
