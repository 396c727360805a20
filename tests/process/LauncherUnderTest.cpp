#include "LauncherUnderTest.h"

#include "gui/tray/TrayWiring.h"

#include <QDir>
#include <QFile>

namespace tw::test {

void installProgram(const QString& path, const QByteArray& image) {
    writeFile(path, image);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

LauncherUnderTest::LauncherUnderTest(const QString& halfLifeName, const QByteArray& serverImage,
                                     Environment env)
    : m_halfLife(m_demo.root() + QLatin1Char('/') + halfLifeName) {
    if (!QDir().rename(m_demo.halfLife(), m_halfLife))
        qFatal("cannot rename the demo's Half-Life folder to %s", qPrintable(m_halfLife));
    writeFile(m_demo.root() + QStringLiteral("/hlds.cfg"),
              "\"" + QFile::encodeName(m_halfLife) + "\",\"\"\r\n");
    installProgram(serverProgram(), serverImage);
    m_form = makeForm(m_demo.root(), prompts, std::move(env));
    QObject::connect(&m_form->tray(), &TrayWiring::sentToTray, [this] { m_sentToTray = true; });
    m_form->Form_Load();
    // each test looks at the messages of its own commands; a load message is only worth a note
    for (const RecordingPrompts::Message& message : prompts.messages)
        qWarning("message during the load: %s", qPrintable(message.text));
    prompts.messages.clear();
}

void LauncherUnderTest::setCommandLine(const QString& port, const QString& players, const QString& map,
                                       const QString& heapSize, Qt::CheckState lan) {
    ui().txtPort->setText(port);
    ui().txtPlayers->setText(players);
    ui().cmbMap->setEditText(map);
    ui().txtHeapSize->setText(heapSize);
    ui().chkLan->setCheckState(lan);
}

void LauncherUnderTest::setStartChoices(Qt::CheckState serverDoc, Qt::CheckState schedule,
                                        Qt::CheckState alwaysUp) {
    ui().chkServerDoc->setCheckState(serverDoc);
    ui().chkTime->setCheckState(schedule);
    ui().ChkAlwaysUp->setCheckState(alwaysUp);
}

} // namespace tw::test
