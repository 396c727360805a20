#include "LauncherUnderTest.h"

#include <QDir>
#include <QEvent>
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
    m_form->installEventFilter(&m_minimiseWatch);
    m_form->Form_Load();
    // each test looks at the messages of its own commands; a load message is only worth a note
    for (const RecordingPrompts::Message& message : prompts.messages)
        qWarning("message during the load: %s", qPrintable(message.text));
    prompts.messages.clear();
}

bool LauncherUnderTest::MinimiseWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && qobject_cast<QWidget*>(watched)->isMinimized())
        seen = true;
    return false;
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
