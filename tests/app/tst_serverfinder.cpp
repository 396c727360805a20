// Finding a server in the usual places: Steam libraries and SteamCMD's folders below a home folder.
#include "TestSupport.h"
#include "core/files/ServerFinder.h"

#include <QDir>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QTest>

using namespace tw;
using namespace tw::test;

// Qt test object: each slot ending in _data fills the table that the slot of the same name then
// runs once per row.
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

    // Current layout: each numbered block holds a path key, and other keys such as label and apps,
    // with their nested blocks, add nothing to the result.
    QTest::newRow("libraries with path entries")
        << "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/op/.local/share/Steam\"\n"
           "\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"90\"\t\t\"530000000\"\n\t\t}\n\t}\n"
           "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/games/Steam Library\"\n\t}\n}\n"
        << QStringList{QStringLiteral("/home/op/.local/share/Steam"),
                       QStringLiteral("/mnt/games/Steam Library")};
    // Backslashes and quotes arrive escaped in the vdf text and must come out unescaped; the
    // second block spells the key Path, so the key is matched without regard to case.
    QTest::newRow("escaped Windows paths")
        << "\"libraryfolders\" { \"0\" { \"path\" \"C:\\\\Program Files (x86)\\\\Steam\" }"
           " \"1\" { \"Path\" \"D:\\\\Games \\\"new\\\"\" } }"
        << QStringList{QStringLiteral("C:\\Program Files (x86)\\Steam"), QStringLiteral("D:\\Games \"new\"")};
    // Older layout: numbered keys at the top level carry the library path directly as their value,
    // while named keys are not taken as libraries even when their values are numbers.
    QTest::newRow("older layout: numbered folders")
        << "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
           "\t\"ContentStatsID\"\t\t\"-4711\"\n\t\"1\"\t\t\"E:\\\\SteamLibrary\"\n}\n"
        << QStringList{QStringLiteral("E:\\SteamLibrary")};
    // The // line is skipped, and a numbered key inside a library block is not a library, so only
    // /srv/steam is returned.
    QTest::newRow("comments and a numbered value below the top level")
        << "// written by Steam\n\"libraryfolders\" { \"0\" { \"path\" \"/srv/steam\" \"3\" "
           "\"/not/a/library\" } }"
        << QStringList{QStringLiteral("/srv/steam")};
    // An empty file gives an empty list rather than a failure.
    QTest::newRow("empty file") << "" << QStringList{};
    // Text that stops inside a quoted value still yields the part read so far.
    QTest::newRow("cut short") << QStringLiteral("\"libraryfolders\" { \"0\" { \"path\" \"/srv/st")
                               << QStringList{QStringLiteral("/srv/st")};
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

    // Every Steam root is expected to hold the Half-Life server at this relative place.
    const QString common = QStringLiteral("steamapps/common/Half-Life");
    QTest::newRow("nothing installed") << QStringList{} << QStringList{} << ""
                                       << "" << QStringList{} << QStringList{} << QStringList{} << false;
    // hlds directly below home, holding hlds_linux, is returned as the folder itself; its
    // server.cfg file plays no part in the match.
    QTest::newRow("SteamCMD's hlds folder")
        << QStringList{QStringLiteral("hlds/hlds_linux"), QStringLiteral("hlds/cstrike/server.cfg")}
        << QStringList{} << QStringLiteral("") << QStringLiteral("") << QStringList{} << QStringList{}
        << QStringList{QStringLiteral("hlds")} << true;
    // Neither folder qualifies: the Steam Half-Life folder holds only server.cfg and no server
    // program, and hlds_run alone does not make hlds a server folder.
    QTest::newRow("Half-Life folder without a server program")
        << QStringList{QStringLiteral(".local/share/Steam/") + common + QStringLiteral("/cstrike/server.cfg"),
                       QStringLiteral("hlds/hlds_run")}
        << QStringList{} << ""
        << "" << QStringList{} << QStringList{} << QStringList{} << false;
    // Libraries read from the vdf come ahead of the home-folder places in the result; the first
    // library is the usual Steam root itself, holds no Half-Life folder, and adds nothing.
    QTest::newRow("library listed in libraryfolders.vdf, found before the home folders")
        << QStringList{QStringLiteral("games/Steam Library/") + common + QStringLiteral("/hlds.exe"),
                       QStringLiteral("hlds/hlds_linux")}
        << QStringList{} << ".local/share/Steam/steamapps/libraryfolders.vdf"
        << "\"libraryfolders\" { \"0\" { \"path\" \"$HOME/.local/share/Steam\" } "
           "\"1\" { \"path\" \"$HOME/games/Steam Library\" } }"
        << QStringList{} << QStringList{}
        << QStringList{QStringLiteral("games/Steam Library/") + common, QStringLiteral("hlds")} << true;
    // .steam/steam links to .local/share/Steam, so both roots lead to the same folder; it appears
    // once, under the .steam/steam spelling.
    QTest::newRow("root linked from .steam/steam is offered once")
        << QStringList{QStringLiteral(".local/share/Steam/") + common + QStringLiteral("/hlds_linux")}
        << QStringList{QStringLiteral(".steam/steam=.local/share/Steam")} << QStringLiteral("")
        << QStringLiteral("") << QStringList{} << QStringList{}
        << QStringList{QStringLiteral(".steam/steam/") + common} << true;
    // A Steam folder directly below home is found without the Linux-only places, so this row also
    // runs on Windows.
    QTest::newRow("SteamCMD's Steam folder")
        << QStringList{QStringLiteral("Steam/") + common + QStringLiteral("/hlds.exe")} << QStringList{}
        << QStringLiteral("") << QStringLiteral("") << QStringList{} << QStringList{}
        << QStringList{QStringLiteral("Steam/") + common} << false;
    // The root comes in through extraRoots and the programs are narrowed to hlds.exe, so
    // hlds/hlds_linux is ignored and the row gives the same result on any platform.
    QTest::newRow("Steam under Program Files, Windows server program only")
        << QStringList{QStringLiteral("Program Files (x86)/Steam/") + common + QStringLiteral("/hlds.exe"),
                       QStringLiteral("hlds/hlds_linux")}
        << QStringList{} << "" << QStringLiteral("")
        << QStringList{QStringLiteral("Program Files (x86)/Steam")} << QStringList{QStringLiteral("hlds.exe")}
        << QStringList{QStringLiteral("Program Files (x86)/Steam/") + common} << false;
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
        writeFile(home + QStringLiteral("/") + file, "x");
    for (const QString& link : links) {
        // parts[0] is where the link goes and parts[1] the place it points to, both relative to
        // home; the link's parent folders are made first so that the link can be created there.
        const QStringList parts = link.split(u'=');
        QDir(home).mkpath(QFileInfo(home + QStringLiteral("/") + parts[0]).path());
        QVERIFY(QFile::link(home + QStringLiteral("/") + parts[1], home + QStringLiteral("/") + parts[0]));
    }
    // The vdf is written only for rows that name a place, and $HOME is replaced by the temporary
    // folder so the library paths point inside it.
    if (!vdfAt.isEmpty())
        writeFile(home + QStringLiteral("/") + vdfAt,
                  QString(vdf).replace(QStringLiteral("$HOME"), home).toUtf8());

    // usualServerSearch gives the roots and program names for the current platform; the row's
    // extra roots are appended after them, and a non-empty programs list replaces the usual one.
    ServerSearch search = usualServerSearch(home);
    for (const QString& root : extraRoots)
        search.steamRoots << home + QStringLiteral("/") + root;
    if (!programs.isEmpty())
        search.serverPrograms = programs;

    // The expected folders are made absolute in row order, and QCOMPARE on the lists also checks
    // that order.
    QStringList expected;
    for (const QString& folder : found)
        expected << home + QStringLiteral("/") + folder;
    QCOMPARE(tw::findServerFolders(search), expected);
}

QTEST_MAIN(ServerFinderTest)
#include "tst_serverfinder.moc"
