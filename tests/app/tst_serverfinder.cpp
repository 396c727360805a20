// Finding a server in the usual places: Steam libraries and SteamCMD's folders below a home folder.
#include "TestSupport.h"
#include "core/files/ServerFinder.h"

#include <QDir>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QTest>

using namespace tw;
using namespace tw::test;

class ServerFinderTest : public QObject {
    Q_OBJECT
private slots:
    void steamLibraryPaths_data();
    void steamLibraryPaths();
    void findServerFolders_data();
    void findServerFolders();
};

void ServerFinderTest::steamLibraryPaths_data() {
    QTest::addColumn<QString>("vdf");
    QTest::addColumn<QStringList>("paths");

    QTest::newRow("libraries with path entries")
        << "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/op/.local/share/Steam\"\n"
           "\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"90\"\t\t\"530000000\"\n\t\t}\n\t}\n"
           "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/Steam Library\"\n\t}\n}\n"
        << QStringList{"/home/op/.local/share/Steam", "/mnt/games/Steam Library"};
    QTest::newRow("escaped Windows paths")
        << "\"libraryfolders\" { \"0\" { \"path\" \"C:\\\\Program Files (x86)\\\\Steam\" }"
           " \"1\" { \"Path\" \"D:\\\\Games \\\"new\\\"\" } }"
        << QStringList{"C:\\Program Files (x86)\\Steam", "D:\\Games \"new\""};
    QTest::newRow("older layout: numbered folders")
        << "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
           "\t\"ContentStatsID\"\t\t\"-4711\"\n\t\"1\"\t\t\"E:\\\\SteamLibrary\"\n}\n"
        << QStringList{"E:\\SteamLibrary"};
    QTest::newRow("comments and a numbered value below the top level")
        << "// written by Steam\n\"libraryfolders\" { \"0\" { \"path\" \"/srv/steam\" \"3\" "
           "\"/not/a/library\" } }"
        << QStringList{"/srv/steam"};
    QTest::newRow("empty file") << "" << QStringList{};
    QTest::newRow("cut short") << "\"libraryfolders\" { \"0\" { \"path\" \"/srv/st" << QStringList{"/srv/st"};
}

void ServerFinderTest::steamLibraryPaths() {
    QFETCH(QString, vdf);
    QFETCH(QStringList, paths);
    QCOMPARE(tw::steamLibraryPaths(vdf), paths);
}

void ServerFinderTest::findServerFolders_data() {
    // Every path is relative to a fake home folder; "$HOME" in the vdf text stands for it.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("links"); // "link=target", target relative to the home folder
    QTest::addColumn<QString>("vdfAt");     // where libraryfolders.vdf is written, if anywhere
    QTest::addColumn<QString>("vdf");
    QTest::addColumn<QStringList>("extraRoots"); // Steam roots passed in beside the usual ones
    QTest::addColumn<QStringList>("programs");   // empty: the usual server programs here
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<bool>("linuxSearch"); // relies on the usual search of Linux (hlds_linux, ~/.steam)

    const QString common = "steamapps/common/Half-Life";
    QTest::newRow("nothing installed") << QStringList{} << QStringList{} << ""
                                       << "" << QStringList{} << QStringList{} << QStringList{} << false;
    QTest::newRow("SteamCMD's hlds folder")
        << QStringList{"hlds/hlds_linux", "hlds/cstrike/server.cfg"} << QStringList{} << ""
        << "" << QStringList{} << QStringList{} << QStringList{"hlds"} << true;
    QTest::newRow("Half-Life folder without a server program")
        << QStringList{".local/share/Steam/" + common + "/cstrike/server.cfg", "hlds/hlds_run"}
        << QStringList{} << ""
        << "" << QStringList{} << QStringList{} << QStringList{} << false;
    QTest::newRow("library listed in libraryfolders.vdf, found before the home folders")
        << QStringList{"games/Steam Library/" + common + "/hlds.exe", "hlds/hlds_linux"} << QStringList{}
        << ".local/share/Steam/steamapps/libraryfolders.vdf"
        << "\"libraryfolders\" { \"0\" { \"path\" \"$HOME/.local/share/Steam\" } "
           "\"1\" { \"path\" \"$HOME/games/Steam Library\" } }"
        << QStringList{} << QStringList{} << QStringList{"games/Steam Library/" + common, "hlds"} << true;
    QTest::newRow("root linked from .steam/steam is offered once")
        << QStringList{".local/share/Steam/" + common + "/hlds_linux"}
        << QStringList{".steam/steam=.local/share/Steam"} << ""
        << "" << QStringList{} << QStringList{} << QStringList{".steam/steam/" + common} << true;
    QTest::newRow("SteamCMD's Steam folder")
        << QStringList{"Steam/" + common + "/hlds.exe"} << QStringList{} << ""
        << "" << QStringList{} << QStringList{} << QStringList{"Steam/" + common} << false;
    QTest::newRow("Steam under Program Files, Windows server program only")
        << QStringList{"Program Files (x86)/Steam/" + common + "/hlds.exe", "hlds/hlds_linux"}
        << QStringList{} << ""
        << "" << QStringList{"Program Files (x86)/Steam"} << QStringList{"hlds.exe"}
        << QStringList{"Program Files (x86)/Steam/" + common} << false;
}

void ServerFinderTest::findServerFolders() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, links);
    QFETCH(QString, vdfAt);
    QFETCH(QString, vdf);
    QFETCH(QStringList, extraRoots);
    QFETCH(QStringList, programs);
    QFETCH(QStringList, found);
    QFETCH(bool, linuxSearch);
    if (linuxSearch && QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows)
        QSKIP("the usual search on Windows looks for hlds.exe under Program Files and the home folder");

    QTemporaryDir dir;
    const QString home = dir.path();
    for (const QString& file : files)
        writeFile(home + "/" + file, "x");
    for (const QString& link : links) {
        const QStringList parts = link.split('=');
        QDir(home).mkpath(QFileInfo(home + "/" + parts[0]).path());
        QVERIFY(QFile::link(home + "/" + parts[1], home + "/" + parts[0]));
    }
    if (!vdfAt.isEmpty())
        writeFile(home + "/" + vdfAt, QString(vdf).replace("$HOME", home).toUtf8());

    ServerSearch search = usualServerSearch(home);
    for (const QString& root : extraRoots)
        search.steamRoots << home + "/" + root;
    if (!programs.isEmpty())
        search.serverPrograms = programs;

    QStringList expected;
    for (const QString& folder : found)
        expected << home + "/" + folder;
    QCOMPARE(tw::findServerFolders(search), expected);
}

QTEST_MAIN(ServerFinderTest)
#include "tst_serverfinder.moc"
