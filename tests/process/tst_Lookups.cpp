// Finding the server: windows by title in Z order, windows by owner, processes by image name.
#include "core/process/ProcessKill.h"
#include "core/process/WindowLookup.h"

#include <QTest>

using namespace tw;

namespace {
// Windows topmost first, numbered 1, 2, ... from the top, owned by process 100 + their number.
std::vector<platform::TopWindow> desktop(const QStringList& titles) {
    // Window i, counted from the top starting at 1, gets handle i and owner 100 + i. For example,
    // the second title gets handle 2 and owner 102, so a found handle can be compared directly
    // with the row's number.
    std::vector<platform::TopWindow> windows;
    for (qsizetype i = 0; i < titles.size(); ++i)
        windows.push_back({std::uintptr_t(i + 1), titles[i].toStdString(), 101 + i});
    return windows;
}
} // namespace

class tst_Lookups : public QObject {
    Q_OBJECT
private slots:
    void findWindowByTitle_data();
    void findWindowByTitle();
    void windowOfProcess_data();
    void windowOfProcess();
    void processesNamed_data();
    void processesNamed();
};

void tst_Lookups::findWindowByTitle_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found"); // number from the top, 0 for none

    // The search is a case-insensitive substring match that returns the topmost matching handle,
    // or 0 when nothing matches.
    QTest::newRow("server below the launcher")
        << QStringList{QStringLiteral("Tarnwick: Running"), QStringLiteral("HLDS stand-in")}
        << QStringLiteral("hlds") << 2;
    QTest::newRow("any letter case") << QStringList{QStringLiteral("Console - hLdS")}
                                     << QStringLiteral("HLDS") << 1;
    QTest::newRow("topmost match wins")
        << QStringList{QStringLiteral("editor - hlds.cfg"), QStringLiteral("HLDS stand-in")}
        << QStringLiteral("HLDS") << 1;
    QTest::newRow("no match") << QStringList{QStringLiteral("Tarnwick: Idle"), QStringLiteral("HL DS")}
                              << QStringLiteral("HLDS") << 0;
    QTest::newRow("no windows") << QStringList{} << "HLDS" << 0;
    // With empty search text the untitled first window is still skipped, and the search returns
    // "x" at position 2.
    QTest::newRow("untitled windows are passed over")
        << QStringList{QStringLiteral(""), QStringLiteral("x")} << QStringLiteral("") << 2;
    // 251 + 4 = 255 characters, so the match ends on the 255th character and is found. One more
    // leading 'a' pushes it past that limit, and the search returns 0.
    QTest::newRow("match within 255 characters")
        << QStringList{QString(251, u'a') + QStringLiteral("HLDS")} << QStringLiteral("hlds") << 1;
    QTest::newRow("match beyond 255 characters")
        << QStringList{QString(252, u'a') + QStringLiteral("HLDS")} << QStringLiteral("hlds") << 0;
    // ASCII search text still matches case-insensitively inside a title that also holds non-ASCII
    // characters.
    QTest::newRow("non-ASCII title") << QStringList{QStringLiteral("Grüße — hlds ☃")}
                                     << QStringLiteral("HLDS") << 1;
}

void tst_Lookups::findWindowByTitle() {
    QFETCH(QStringList, titles);
    QFETCH(QString, text);
    QFETCH(int, found);
    QCOMPARE(FindWindowByTitle(desktop(titles), text), std::uintptr_t(found));
}

void tst_Lookups::windowOfProcess_data() {
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<int>("found");

    // Windows 2 and 4 both belong to process 42, and the first in list order is returned, so the
    // result is 2. A pid of 0 returns 0 even though window 1 lists 0 as its owner.
    QTest::newRow("first of its windows") << qint64(42) << 2;
    QTest::newRow("only window") << qint64(7) << 3;
    QTest::newRow("no window") << qint64(99) << 0;
    QTest::newRow("unknown owner is nobody's") << qint64(0) << 0;
}

void tst_Lookups::windowOfProcess() {
    QFETCH(qint64, pid);
    QFETCH(int, found);
    const std::vector<platform::TopWindow> windows{{1, "a", 0}, {2, "b", 42}, {3, "c", 7}, {4, "d", 42}};
    QCOMPARE(WindowOfProcess(windows, pid), std::uintptr_t(found));
}

void tst_Lookups::processesNamed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<qint64>>("pids");

    // Matching compares the end of each image name without regard to case. A full path and
    // "myhlds.exe" therefore match, while "hlds.exe2" does not. Results keep the list's order.
    QTest::newRow("every ending in hlds.exe") << "HLDS.EXE" << QList<qint64>{1, 2, 3, 4};
    QTest::newRow("lower case name") << "hlds.exe" << QList<qint64>{1, 2, 3, 4};
    // An empty name returns nothing, rather than matching every image through an empty ending.
    QTest::newRow("empty name matches nothing") << "" << QList<qint64>{};
    // A name longer than an image name cannot be that image's ending, so nothing matches.
    QTest::newRow("name longer than every image") << "a-very-long-hlds.exe" << QList<qint64>{};
}

void tst_Lookups::processesNamed() {
    QFETCH(QString, name);
    QFETCH(QList<qint64>, pids);
    const std::vector<platform::ProcessEntry> processes{
        {1, "hlds.exe"},  {2, "HLDS.EXE"},      {3, "C:\\HL\\hlds.exe"}, {4, "myhlds.exe"},
        {5, "hlds.exe2"}, {6, "serverdoc.exe"}, {7, "tarnwick"},         {8, ""}};
    const std::vector<std::int64_t> matching = tw::processesNamed(processes, name);
    QCOMPARE(QList<qint64>(matching.begin(), matching.end()), pids);
}

QTEST_GUILESS_MAIN(tst_Lookups)
#include "tst_Lookups.moc"
