// "Version Check" against a loopback HTTP server: what is saved, what the operator is told and
// which browser would be started.
#include "BrowsersOnPath.h"
#include "BuildConfig.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "core/update/FetchPolicy.h"
#include "gui/update/VersionCheck.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace tw;
using test::LoopbackHttpServer;

// Registering Answer lets whole server answers be passed as QTest data rows.
Q_DECLARE_METATYPE(LoopbackHttpServer::Answer)

namespace {

// Every test registers its answer under this path and points the launcher at it.
const QString versionPath = QStringLiteral("/cstw/TWVersion.txt");
// This copy is written before each test and is longer than any answer, so a write that replaced
// the file without truncating it would leave a tail behind and the whole-file comparisons would
// fail.
const QByteArray earlierCopy = "3.0 from an earlier check, longer than any answer here\r\n";
// This short time-out applies only to the stalled row, so that row ends quickly instead of waiting
// for the check's own time-out.
constexpr int stallTimeoutMs = 250;

// Each call to the launcher's startProgram hook is kept here instead of starting anything.
struct StartedProgram {
    std::string program;
    std::vector<std::string> args;
    platform::WindowShow show;
};

// The answer has status 200 and an announced length, as the Answer defaults give.
LoopbackHttpServer::Answer ok(const QByteArray& body) {
    LoopbackHttpServer::Answer answer;
    answer.body = body;
    return answer;
}

} // namespace

class tst_VersionCheck : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void comparesWithThePublishedVersion_data();
    void comparesWithThePublishedVersion();
    void failedFetchChangesNothing_data();
    void failedFetchChangesNothing();
    void followsARedirect();
    void runsOneCheckAtATime();
    void stopsWithAMessage_data();
    void stopsWithAMessage();
    void noHalfLifeFolderKeepsNoCopy();

private:
    std::unique_ptr<Form1> openLauncher(const QUrl& versionUrl);
    void runCheck(Form1& form);
    QString installedFile() const { return m_demo->root() + QStringLiteral("/twversion.txt"); }
    QString downloadedCopy() const { return m_demo->halfLife() + QStringLiteral("/TWVersion.txt"); }

    std::unique_ptr<test::DemoCopy> m_demo;
    std::unique_ptr<test::RecordingPrompts> m_prompts;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::vector<StartedProgram> m_started;
    bool m_browserStarts = true;
};

// QTest runs this before every test function and data row, so each one starts from a fresh demo
// copy, prompt recorder and server, and from the earlier copy in the halfLife folder.
void tst_VersionCheck::init() {
    m_demo = std::make_unique<test::DemoCopy>();
    QVERIFY(m_demo->isValid());
    test::writeFile(downloadedCopy(), earlierCopy);
    m_prompts = std::make_unique<test::RecordingPrompts>();
    m_server = std::make_unique<LoopbackHttpServer>();
    m_started.clear();
    m_browserStarts = true;
}

void tst_VersionCheck::cleanup() {
    // m_server may already be empty after the nothing-listening row, and reset on an empty
    // unique_ptr does nothing.
    m_server.reset();
    m_prompts.reset();
    m_demo.reset();
}

std::unique_ptr<Form1> tst_VersionCheck::openLauncher(const QUrl& versionUrl) {
    Environment env;
    env.versionUrl = versionUrl;
    env.startProgram = [this](const std::string& program, const std::vector<std::string>& args,
                              const std::string&, platform::WindowShow show) -> std::optional<std::int64_t> {
        m_started.push_back({program, args, show});
        // A value is returned when m_browserStarts is set and nullopt otherwise; the
        // browser-does-not-start row shows that the launcher treats nullopt as a failed start and
        // sends the operator to the web site.
        return m_browserStarts ? std::optional<std::int64_t>(4242) : std::nullopt;
    };
    auto form = test::makeForm(m_demo->root(), *m_prompts, std::move(env));
    form->Form_Load();
    // Messages raised while loading the form are dropped, so only the check's own messages are
    // counted.
    m_prompts->messages.clear();
    return form;
}

void tst_VersionCheck::runCheck(Form1& form) {
    // This precondition ties the later copy comparisons to the demo's halfLife folder.
    QCOMPARE(partsOf(form).session.halfLifePath(), m_demo->halfLife());
    // The spy is created before the trigger, so a check that finishes quickly is still counted.
    QSignalSpy finished(&partsOf(form).versionCheck, &VersionCheck::checkFinished);
    test::control<QAction>(form, "mnuVersion").trigger();
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(test::control<QAction>(form, "mnuVersion").isEnabled());
}

void tst_VersionCheck::comparesWithThePublishedVersion_data() {
    QTest::addColumn<QByteArray>("installed");
    QTest::addColumn<QByteArray>("published");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("same");
    QTest::addColumn<QStringList>("browsers");
    QTest::addColumn<bool>("browserStarts");

    const QStringList firefox{QStringLiteral("firefox")};
    // "1.5" and "1.50" are the same number, so the versions count as equal even though their texts
    // differ.
    QTest::newRow("equal, written differently") << QByteArray("1.5\r\n") << QByteArray("1.50\r\n") << "1.5"
                                                << "1.50" << true << firefox << true;
    QTest::newRow("published lower") << QByteArray("3.2\r\n") << QByteArray("3.1\r\n") << "3.2"
                                     << "3.1" << false << firefox << true;
    QTest::newRow("published higher, no line end") << QByteArray("3.2\r\n") << QByteArray("4.0") << "3.2"
                                                   << "4.0" << false << firefox << true;
    // An HTML body read as a version yields 0, which differs from 3.2, so a parked page served
    // with status 200 is reported as a different version.
    QTest::newRow("HTML page with status 200 is version 0")
        << QByteArray("3.2\r\n") << QByteArray("<html><body>Parked</body></html>\n") << "3.2"
        << "<html><body>Parked</body></html>" << false << firefox << true;
    // The published text is the first field, "beta", and with no browser on PATH the operator is
    // only told where to go.
    QTest::newRow("no browser installed") << QByteArray("3.2\r\n") << QByteArray("beta,7\r\n") << "3.2"
                                          << "beta" << false << QStringList{} << true;
    QTest::newRow("browser does not start")
        << QByteArray("3.2\r\n") << QByteArray("4.0\r\n") << "3.2" << QStringLiteral("4.0") << false
        << QStringList{QStringLiteral("chromium")} << false;
}

void tst_VersionCheck::comparesWithThePublishedVersion() {
    QFETCH(QByteArray, installed);
    QFETCH(QByteArray, published);
    QFETCH(QString, client);
    QFETCH(QString, server);
    QFETCH(bool, same);
    QFETCH(QStringList, browsers);
    QFETCH(bool, browserStarts);
    // PATH holds only the row's browsers while the test runs, so the program started must be the
    // first listed one.
    const test::BrowsersOnPath path(browsers);
    test::writeFile(installedFile(), installed);
    m_server->answer(versionPath, ok(published));
    m_browserStarts = browserStarts;

    auto form = openLauncher(m_server->url(versionPath));
    runCheck(*form);

    // The downloaded copy holds the published bytes exactly, while the installed file is only read
    // and never rewritten.
    QCOMPARE(test::readFile(downloadedCopy()), published);
    QCOMPARE(test::readFile(installedFile()), installed);

    const QString webSite = QString::fromUtf8(build::webSite);
    QStringList expectedTexts{QStringLiteral("Client = [") + client + QStringLiteral("] Server = [") +
                              server + QStringLiteral("]")};
    // For the browser-does-not-start row, same is false and a browser is listed, so browserTried
    // is true; because the start fails, two texts are expected and one program is recorded.
    const bool browserTried = !same && !browsers.isEmpty();
    if (same)
        expectedTexts << QStringLiteral("Current version [") + server +
                             QStringLiteral("] installed on client");
    else if (!browserTried || !browserStarts)
        expectedTexts << QStringLiteral("Please go to ") + webSite + QStringLiteral(" for updates");
    QCOMPARE(m_prompts->texts(), expectedTexts);
    for (const auto& message : m_prompts->messages)
        QCOMPARE(message.title, QStringLiteral("Tarnwick"));
    QCOMPARE(m_prompts->messages.front().icon, QMessageBox::NoIcon);
    // When the browser starts there is only one message, so front and back are the same NoIcon
    // message.
    QCOMPARE(m_prompts->messages.back().icon, same ? QMessageBox::Information : QMessageBox::NoIcon);

    QCOMPARE(m_started.size(), browserTried ? 1U : 0U);
    if (browserTried) {
        QCOMPARE(QString::fromStdString(m_started[0].program), path.path(browsers.first()));
        QCOMPARE(m_started[0].args, std::vector<std::string>{webSite.toStdString()});
        QCOMPARE(m_started[0].show, platform::WindowShow::MaximizedFocus);
    }
}

void tst_VersionCheck::failedFetchChangesNothing_data() {
    QTest::addColumn<LoopbackHttpServer::Answer>("answer");
    QTest::addColumn<bool>("nothingListening");

    LoopbackHttpServer::Answer notFound = ok("<html><body>Not Found</body></html>");
    notFound.status = 404;
    LoopbackHttpServer::Answer serverError = ok("4.0\r\n");
    serverError.status = 500;
    LoopbackHttpServer::Answer stall;
    stall.stall = true;
    // One byte over the limit, so only the size rule can reject this body.
    const LoopbackHttpServer::Answer oversize = ok(QByteArray(fetch::maxBodyBytes + 1, '9'));
    LoopbackHttpServer::Answer oversizeUnannounced = oversize;
    oversizeUnannounced.announceLength = false;
    // A 302 that points back at the same path makes every redirect lead to itself.
    LoopbackHttpServer::Answer loop;
    loop.status = 302;
    loop.location = versionPath.toLatin1();

    QTest::newRow("404 with an HTML page") << notFound << false;
    QTest::newRow("500 with a version in the body") << serverError << false;
    QTest::newRow("no answer within the time-out") << stall << false;
    QTest::newRow("oversize body, length announced") << oversize << false;
    QTest::newRow("oversize body, length not announced") << oversizeUnannounced << false;
    QTest::newRow("redirect loop") << loop << false;
    QTest::newRow("nothing listening") << LoopbackHttpServer::Answer() << true;
}

void tst_VersionCheck::failedFetchChangesNothing() {
    QFETCH(LoopbackHttpServer::Answer, answer);
    QFETCH(bool, nothingListening);
    const test::BrowsersOnPath path({QStringLiteral("firefox")});
    const QByteArray installed = test::readFile(installedFile());
    m_server->answer(versionPath, answer);
    QUrl url = m_server->url(versionPath);
    if (nothingListening) {
        // Destroying the server closes its listening socket, while url keeps the port that is now
        // unused.
        m_server.reset(); // its port is free again and nobody answers there
    }

    auto form = openLauncher(url);
    if (answer.stall)
        partsOf(*form).versionCheck.setTransferTimeout(stallTimeoutMs);
    runCheck(*form);

    QCOMPARE(m_prompts->messages.size(), 1U);
    const auto& message = m_prompts->messages.front();
    QCOMPARE(message.title, QStringLiteral("Tarnwick"));
    QCOMPARE(message.icon, QMessageBox::Warning);
    QVERIFY2(message.text.contains(url.host()), qPrintable(message.text));
    QCOMPARE(test::readFile(downloadedCopy()), earlierCopy);
    QCOMPARE(test::readFile(installedFile()), installed);
    QVERIFY(m_started.empty());
}

void tst_VersionCheck::followsARedirect() {
    const QString movedPath = QStringLiteral("/moved/TWVersion.txt");
    LoopbackHttpServer::Answer moved;
    moved.status = 301;
    // The Location is a bare path, so the client must resolve it against the first URL.
    moved.location = movedPath.toLatin1();
    m_server->answer(versionPath, moved);
    m_server->answer(movedPath, ok("3.2\r\n"));

    auto form = openLauncher(m_server->url(versionPath));
    runCheck(*form);

    // Both paths appear in order, which shows that the redirect was followed once to the moved
    // answer.
    QCOMPARE(m_server->requests(), (QStringList{versionPath, movedPath}));
    QCOMPARE(test::readFile(downloadedCopy()), QByteArray("3.2\r\n"));
    QCOMPARE(m_prompts->texts(), (QStringList{QStringLiteral("Client = [3.2] Server = [3.2]"),
                                              QStringLiteral("Current version [3.2] installed on client")}));
}

void tst_VersionCheck::runsOneCheckAtATime() {
    m_server->answer(versionPath, ok("3.2\r\n"));
    auto form = openLauncher(m_server->url(versionPath));
    QSignalSpy finished(&partsOf(*form).versionCheck, &VersionCheck::checkFinished);

    test::control<QAction>(*form, "mnuVersion").trigger();
    // The check runs asynchronously: right after the trigger it is still running and its menu item
    // is disabled.
    QVERIFY(partsOf(*form).versionCheck.isChecking());
    QVERIFY(!test::control<QAction>(*form, "mnuVersion").isEnabled());
    partsOf(*form).versionCheck.mnuVersion_Click(); // a second start while the first runs is ignored
    QTRY_COMPARE(finished.count(), 1);

    QVERIFY(!partsOf(*form).versionCheck.isChecking());
    QVERIFY(test::control<QAction>(*form, "mnuVersion").isEnabled());
    // Only one request reached the server, so the second start made no fetch of its own.
    QCOMPARE(m_server->requests(), QStringList{versionPath});
    QCOMPARE(m_prompts->messages.size(), 2U);
}

void tst_VersionCheck::stopsWithAMessage_data() {
    QTest::addColumn<bool>("installedMissing");
    QTest::addColumn<QByteArray>("installed");
    QTest::addColumn<QByteArray>("published");
    QTest::addColumn<bool>("copyReadOnly");
    QTest::addColumn<QByteArray>("copyAfter");
    QTest::addColumn<QString>("mentions");

    // The copy still ends up holding the published bytes, so a check that stops on a bad installed
    // file has already saved the download.
    QTest::newRow("installed file missing")
        << true << QByteArray() << QByteArray("4.0\r\n") << false << QByteArray("4.0\r\n") << "twversion.txt";
    QTest::newRow("installed file empty") << false << QByteArray() << QByteArray("4.0\r\n") << false
                                          << QByteArray("4.0\r\n") << "twversion.txt";
    QTest::newRow("installed file starts with an empty line")
        << false << QByteArray("\r\n3.2\r\n") << QByteArray("4.0\r\n") << false << QByteArray("4.0\r\n")
        << "twversion.txt";
    // An empty published file replaces the copy with nothing and is reported against the host.
    QTest::newRow("published file empty")
        << false << QByteArray("3.2\r\n") << QByteArray() << false << QByteArray() << "127.0.0.1";
    QTest::newRow("downloaded copy read-only")
        << false << QByteArray("3.2\r\n") << QByteArray("4.0\r\n") << true << earlierCopy << "TWVersion.txt";
}

void tst_VersionCheck::stopsWithAMessage() {
    QFETCH(bool, installedMissing);
    QFETCH(QByteArray, installed);
    QFETCH(QByteArray, published);
    QFETCH(bool, copyReadOnly);
    QFETCH(QByteArray, copyAfter);
    QFETCH(QString, mentions);
    const test::BrowsersOnPath path({QStringLiteral("firefox")});
    if (installedMissing)
        QVERIFY(QFile::remove(installedFile()));
    else
        test::writeFile(installedFile(), installed);
    // With only read permission for the owner, the write of the copy is refused and earlierCopy
    // must remain.
    if (copyReadOnly)
        QVERIFY(QFile::setPermissions(downloadedCopy(), QFile::ReadOwner | QFile::ReadUser));
    m_server->answer(versionPath, ok(published));

    auto form = openLauncher(m_server->url(versionPath));
    runCheck(*form);

    QCOMPARE(m_prompts->messages.size(), 1U);
    QVERIFY2(m_prompts->messages.front().text.contains(mentions),
             qPrintable(m_prompts->messages.front().text));
    QCOMPARE(test::readFile(downloadedCopy()), copyAfter);
    // The check neither creates nor deletes the installed file.
    QCOMPARE(QFileInfo::exists(installedFile()), !installedMissing);
    QVERIFY(m_started.empty());
}

// Without a Half-Life folder the copy would land in the root folder; it is refused like every other
// write into the Half-Life folder.
void tst_VersionCheck::noHalfLifeFolderKeepsNoCopy() {
    // This is where the copy would land without a halfLife folder; an existing file there would
    // make the final check meaningless, so the test is skipped.
    const QString rootCopy = QDir::rootPath() + QStringLiteral("TWVersion.txt");
    if (QFileInfo::exists(rootCopy))
        QSKIP("a TWVersion.txt already lies in the root folder");
    test::writeFile(m_demo->root() + QStringLiteral("/hlds.cfg"), "\"\",\"\"\r\n");
    m_server->answer(versionPath, ok("4.0\r\n"));
    auto form = openLauncher(m_server->url(versionPath));
    QCOMPARE(partsOf(*form).session.halfLifePath(), QString());

    // runCheck is not used because its precondition expects the demo's halfLife folder.
    QSignalSpy finished(&partsOf(*form).versionCheck, &VersionCheck::checkFinished);
    test::control<QAction>(*form, "mnuVersion").trigger();
    QTRY_COMPARE(finished.count(), 1);

    QCOMPARE(m_prompts->messages.size(), 1U);
    QVERIFY2(m_prompts->messages.front().text.contains(QStringLiteral("no Half-Life folder")),
             qPrintable(m_prompts->messages.front().text));
    QVERIFY(!QFileInfo::exists(rootCopy));
    QVERIFY(m_started.empty());
}

QTEST_MAIN(tst_VersionCheck)
#include "tst_VersionCheck.moc"
