// "Version Check" on Windows against a loopback HTTP server: when the published version differs,
// the web site opens in the operator's default browser (Qt's desktop services, whose "http"
// handler this test takes over) and no program of any name is started.
#include "BuildConfig.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "gui/update/VersionCheck.h"

#include <QAction>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>

using namespace tw;

namespace {

// Stands in for the default browser: records each page the system was asked to open.
class PageRecorder final : public QObject {
    Q_OBJECT
public:
    // Pages in the order they were asked to be opened, so the test can also require that exactly
    // one page was opened.
    QList<QUrl> pages;
public slots:
    void open(const QUrl& url) { pages << url; }
};

} // namespace

class tst_DefaultBrowser : public QObject {
    Q_OBJECT

private slots:
    void opensTheWebSiteWhenVersionsDiffer_data();
    void opensTheWebSiteWhenVersionsDiffer();
};

// Each row gives the text the loopback server publishes and whether it differs from the "3.2" the
// demo copy has installed.
void tst_DefaultBrowser::opensTheWebSiteWhenVersionsDiffer_data() {
    QTest::addColumn<QByteArray>("published");
    QTest::addColumn<bool>("differ");
    QTest::newRow("same version") << QByteArray("3.2\r\n") << false;
    QTest::newRow("newer version") << QByteArray("4.0\r\n") << true;
}

void tst_DefaultBrowser::opensTheWebSiteWhenVersionsDiffer() {
    QFETCH(QByteArray, published);
    QFETCH(bool, differ);
    const test::DemoCopy demo;
    QVERIFY(demo.isValid());
    // The installed version is written with the same CRLF ending as the published text, so the
    // "same version" row matches byte for byte.
    test::writeFile(demo.root() + QStringLiteral("/twversion.txt"), "3.2\r\n");
    test::LoopbackHttpServer server;
    const QString path = QStringLiteral("/cstw/TWVersion.txt");
    test::LoopbackHttpServer::Answer answer;
    answer.body = published;
    server.answer(path, answer);

    PageRecorder browser;
    // From here on, any http URL opened through QDesktopServices reaches the recorder's open slot
    // and not a real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    std::vector<std::string> started;
    test::RecordingPrompts prompts;
    Environment env;
    env.versionUrl = server.url(path);
    // Every start is recorded and made to look successful with a made-up pid, so a start attempt
    // shows up in the check at the end instead of failing quietly.
    env.startProgram = [&started](const std::string& program, const std::vector<std::string>&,
                                  const std::string&, platform::WindowShow) -> std::optional<std::int64_t> {
        started.push_back(program);
        return 4242;
    };
    auto form = test::makeForm(demo.root(), prompts, std::move(env));
    form->Form_Load();
    // Messages from Form_Load are dropped, so only those of the version check are compared.
    prompts.messages.clear();

    QSignalSpy finished(&partsOf(*form).versionCheck, &VersionCheck::checkFinished);
    test::control<QAction>(*form, "mnuVersion").trigger();
    // Spins the event loop until checkFinished has fired once; only after that is the handler
    // removed, so a late open still reaches the recorder.
    QTRY_COMPARE(finished.count(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    // The published file is stored verbatim, CRLF included, in the Half-Life folder.
    QCOMPARE(test::readFile(demo.halfLife() + QStringLiteral("/TWVersion.txt")), published);
    const QList<QUrl> expectedPages =
        differ ? QList<QUrl>{QUrl(QString::fromUtf8(build::webSite))} : QList<QUrl>{};
    QCOMPARE(browser.pages, expectedPages);
    QVERIFY(started.empty());
    // For the "newer version" row this gives "Client = [3.2] Server = [4.0]".
    const QString client = QStringLiteral("Client = [3.2] Server = [%1]")
                               .arg(differ ? QStringLiteral("4.0") : QStringLiteral("3.2"));
    QStringList expectedTexts{client};
    if (!differ)
        expectedTexts << QStringLiteral("Current version [3.2] installed on client");
    QCOMPARE(prompts.texts(), expectedTexts);
}

QTEST_MAIN(tst_DefaultBrowser)
#include "tst_DefaultBrowser.moc"
