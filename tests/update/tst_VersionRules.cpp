// The version check's rules: reading and comparing versions, judging a fetch, choosing a browser
// and keeping the downloaded copy.
#include "BrowsersOnPath.h"
#include "TestSupport.h"
#include "core/files/TextFile.h"
#include "core/update/BrowserChoice.h"
#include "core/update/DownloadedCopy.h"
#include "core/update/FetchPolicy.h"
#include "core/update/VersionNumber.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tw;
using fetch::Transport;

// Registering Transport lets it be a data column.
Q_DECLARE_METATYPE(Transport)

class tst_VersionRules : public QObject {
    Q_OBJECT

private slots:
    void versionNumber_data();
    void versionNumber();
    void sameVersion_data();
    void sameVersion();
    void versionText_data();
    void versionText();
    void fetchFailure_data();
    void fetchFailure();
    void exceedsBodyLimit_data();
    void exceedsBodyLimit();
    void findBrowser_data();
    void findBrowser();
    void writeFileBytesReplacesTheWholeFile();
    void writeFileBytesKeepsTheOldFileWhenRefused_data();
    void writeFileBytesKeepsTheOldFileWhenRefused();
};

void tst_VersionRules::versionNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << "3.2" << 3.2;
    QTest::newRow("leading blanks skipped") << " \t 1.5" << 1.5;
    QTest::newRow("trailing text ignored") << "2.25 beta" << 2.25;
    // Reading stops at the first character that cannot continue the number: "1.2.3" gives 1.2, and
    // "7each" gives 7 because an e with no digits after it is not an exponent.
    QTest::newRow("second point ends it") << "1.2.3" << 1.2;
    QTest::newRow("no whole part") << ".5" << 0.5;
    QTest::newRow("negative") << "-4" << -4.0;
    QTest::newRow("exponent") << "1e2" << 100.0;
    QTest::newRow("letter e without digits") << "7each" << 7.0;
    // Text with no leading number reads as 0.
    QTest::newRow("word") << "beta" << 0.0;
    QTest::newRow("html page") << "<html><body>Not Found</body></html>" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void tst_VersionRules::versionNumber() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE compares doubles fuzzily, so a parsed 3.2 need not match the literal bit for bit.
    QCOMPARE(tw::versionNumber(text), expected);
}

void tst_VersionRules::sameVersion_data() {
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("same");
    QTest::newRow("extra trailing zero") << "1.5"
                                         << "1.50" << true;
    QTest::newRow("trailing blanks") << "3.2  "
                                     << "3.2" << true;
    QTest::newRow("published lower") << "3.2"
                                     << "3.1" << false;
    QTest::newRow("published higher") << "3.2"
                                      << "4" << false;
    QTest::newRow("non-numeric published") << "3.2"
                                           << "beta" << false;
    // Both texts read as 0, so two different words count as the same version.
    QTest::newRow("both non-numeric") << "alpha"
                                      << "beta" << true;
}

void tst_VersionRules::sameVersion() {
    QFETCH(QString, client);
    QFETCH(QString, server);
    QFETCH(bool, same);
    QCOMPARE(tw::sameVersion(client, server), same);
    // Checking both orders makes sure the rule does not depend on which side is installed.
    QCOMPARE(tw::sameVersion(server, client), same);
}

void tst_VersionRules::versionText_data() {
    QTest::addColumn<QString>("fileText");
    QTest::addColumn<bool>("hasVersion");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one line") << "3.2\r\n" << true << "3.2";
    QTest::newRow("first of several fields") << "3.2,beta\r\n4.0\r\n" << true << "3.2";
    QTest::newRow("quoted with comma") << "\"3.2, beta\",x" << true << "3.2, beta";
    // Leading blanks are skipped but trailing ones are kept, which is why the expected text is
    // "4.0 ".
    QTest::newRow("leading blanks skipped") << "   4.0 \r\n" << true << "4.0 ";
    QTest::newRow("empty file") << "" << false << "";
    // An empty first line gives no version even though a later line holds one.
    QTest::newRow("empty first line") << "\r\n3.2\r\n" << false << "";
}

void tst_VersionRules::versionText() {
    QFETCH(QString, fileText);
    QFETCH(bool, hasVersion);
    QFETCH(QString, expected);
    const std::optional<QString> version = tw::versionText(fileText);
    QCOMPARE(version.has_value(), hasVersion);
    if (hasVersion)
        QCOMPARE(*version, expected);
}

void tst_VersionRules::fetchFailure_data() {
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("fails");
    QTest::newRow("200") << Transport::Completed << 200 << "" << false;
    QTest::newRow("203") << Transport::Completed << 203 << "" << false;
    QTest::newRow("199") << Transport::Completed << 199 << "" << true;
    // The rows show 200 and 203 accepted and 199, 302, 404, 500 and 0 refused when the transport
    // completed.
    QTest::newRow("unfollowed redirect 302") << Transport::Completed << 302 << "" << true;
    QTest::newRow("404") << Transport::Completed << 404 << "" << true;
    QTest::newRow("500") << Transport::Completed << 500 << "" << true;
    QTest::newRow("no status") << Transport::Completed << 0 << "" << true;
    QTest::newRow("timed out") << Transport::TimedOut << 0 << "" << true;
    QTest::newRow("redirect loop") << Transport::TooManyRedirects << 302 << "" << true;
    QTest::newRow("too large after 200") << Transport::TooLarge << 200 << "" << true;
    QTest::newRow("refused") << Transport::Failed << 0 << "Connection refused" << true;
}

void tst_VersionRules::fetchFailure() {
    QFETCH(Transport, transport);
    QFETCH(int, status);
    QFETCH(QString, detail);
    QFETCH(bool, fails);
    const QString host = QStringLiteral("versions.example.net");
    const std::optional<QString> message = fetch::fetchFailure({transport, status, detail}, host);
    QCOMPARE(message.has_value(), fails);
    if (!message)
        return;
    QVERIFY2(message->contains(host), qPrintable(*message));
    // The status number is expected only when the transfer completed; a time-out or a redirect
    // loop may word the message without it.
    if (transport == Transport::Completed)
        QVERIFY2(message->contains(QString::number(status)), qPrintable(*message));
    // An empty detail is contained in any string, so only the refused row really tests that the
    // detail is passed on.
    QVERIFY2(message->contains(detail), qPrintable(*message));
}

void tst_VersionRules::exceedsBodyLimit_data() {
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<bool>("exceeds");
    // An announced size of -1 means the length is unknown, so only the received count can trip the
    // limit.
    QTest::newRow("nothing yet, size unknown") << qint64(0) << qint64(-1) << false;
    // The limit is inclusive: exactly maxBodyBytes is still accepted.
    QTest::newRow("exactly the limit") << fetch::maxBodyBytes << fetch::maxBodyBytes << false;
    QTest::newRow("one byte over, unannounced") << fetch::maxBodyBytes + 1 << qint64(-1) << true;
    // An announced size over the limit is rejected before any byte arrives.
    QTest::newRow("announced over before any byte") << qint64(0) << fetch::maxBodyBytes + 1 << true;
}

void tst_VersionRules::exceedsBodyLimit() {
    QFETCH(qint64, received);
    QFETCH(qint64, announced);
    QFETCH(bool, exceeds);
    QCOMPARE(fetch::exceedsBodyLimit(received, announced), exceeds);
}

void tst_VersionRules::findBrowser_data() {
    QTest::addColumn<QStringList>("executables");
    QTest::addColumn<QStringList>("plainFiles");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("both: the first wins")
        << QStringList{QStringLiteral("chromium"), QStringLiteral("firefox")} << QStringList{}
        << QStringLiteral("firefox");
    QTest::newRow("only the second") << QStringList{QStringLiteral("chromium")} << QStringList{}
                                     << QStringLiteral("chromium");
    // A file that is present but not executable is passed over, so the second choice wins.
    QTest::newRow("first not executable")
        << QStringList{QStringLiteral("chromium")} << QStringList{QStringLiteral("firefox")}
        << QStringLiteral("chromium");
    QTest::newRow("none") << QStringList{}
                          << QStringList{QStringLiteral("firefox"), QStringLiteral("chromium")}
                          << QStringLiteral("");
}

void tst_VersionRules::findBrowser() {
    QFETCH(QStringList, executables);
    QFETCH(QStringList, plainFiles);
    QFETCH(QString, chosen);
    const test::BrowsersOnPath browsers(executables, plainFiles);
    // An empty expected name maps to a null QString and not to the folder path joined with "".
    QCOMPARE(tw::findBrowser(), chosen.isEmpty() ? QString() : browsers.path(chosen));
}

void tst_VersionRules::writeFileBytesReplacesTheWholeFile() {
    QTemporaryDir dir;
    const QString path = downloadedCopyPath(dir.path());
    // The old file is much longer than the new bytes, so a write that did not truncate would leave
    // x's behind.
    test::writeFile(path, QByteArray(4096, 'x'));
    // bytes go out unchanged: no line-end translation, no code-page conversion, NUL kept
    const QByteArray bytes("4.0\nbeta\r\n\0\xe9", 12);

    const Outcome outcome = writeFileBytes(path, bytes);
    // An empty Outcome means success; on failure its description becomes the QVERIFY2 message.
    QVERIFY2(!outcome, outcome ? qPrintable(outcome->description()) : "");
    QCOMPARE(test::readFile(path), bytes);
    // Exactly one file remains in the folder, so no temporary or backup file is left beside the
    // copy.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
}

void tst_VersionRules::writeFileBytesKeepsTheOldFileWhenRefused_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("folderMissing");
    QTest::addColumn<int>("failure");
    QTest::newRow("read-only copy") << true << false << int(FailureKind::CannotWrite);
    QTest::newRow("no such folder") << false << true << int(FailureKind::FolderNotFound);
}

void tst_VersionRules::writeFileBytesKeepsTheOldFileWhenRefused() {
    QFETCH(bool, readOnly);
    QFETCH(bool, folderMissing);
    QFETCH(int, failure);
    QTemporaryDir dir;
    // The "gone" subfolder is never created, so the write has no folder to land in.
    const QString folder = folderMissing ? dir.filePath(QStringLiteral("gone")) : dir.path();
    const QString path = downloadedCopyPath(folder);
    const QByteArray earlier("3.1\r\n");
    if (!folderMissing)
        test::writeFile(path, earlier);
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));

    const Outcome outcome = writeFileBytes(path, "4.0\r\n");
    QVERIFY(outcome.has_value());
    QCOMPARE(outcome->number(), failure);
    // The test expects readFile to give empty bytes for a file that was never made.
    QCOMPARE(test::readFile(path), folderMissing ? QByteArray() : earlier);
    QCOMPARE(QFileInfo::exists(path), !folderMissing);
}

// No widgets are used here, so the GUI-less main runs these tests without a window system.
QTEST_GUILESS_MAIN(tst_VersionRules)
#include "tst_VersionRules.moc"
