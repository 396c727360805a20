/*
 * Builds a loaded launcher window over a demo copy whose Half-Life folder is renamed and given a
 * chosen server program, and fills the form's fields by their object names. The constructor
 * renames the folder, rewrites hlds.cfg to name it and installs the program before the form is
 * made and loaded, so the load already sees the new folder. The destructor drops the form before
 * ending what still runs from the demo root.
 */
#include "LauncherUnderTest.h"

#include "gui/tray/TrayWiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace tw::test {

void installProgram(const QString& path, const QByteArray& image) {
    writeFile(path, image);
    // setPermissions replaces every permission bit, so the file ends up readable, writable and
    // executable by its owner alone.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

LauncherUnderTest::LauncherUnderTest(const QString& halfLifeName, const QByteArray& serverImage,
                                     Environment env)
    : m_halfLife(m_demo.root() + QLatin1Char('/') + halfLifeName) {
    // m_halfLife is built in the initializer list from m_demo.root(), which relies on m_demo being
    // declared before m_halfLife; a failed rename aborts the whole test program.
    if (!QDir().rename(m_demo.halfLife(), m_halfLife))
        qFatal("cannot rename the demo's Half-Life folder to %s", qPrintable(m_halfLife));
    // One line: the folder path in double quotes (local 8-bit encoding), a comma, an empty quoted
    // field and CRLF, e.g. "/tmp/d/Half Life","".
    writeFile(m_demo.root() + QStringLiteral("/hlds.cfg"),
              "\"" + QFile::encodeName(m_halfLife) + "\",\"\"\r\n");
    installProgram(serverProgram(), serverImage);
    m_form = makeForm(m_demo.root(), prompts, std::move(env));
    // Connected before Form_Load, so a send to the tray during the load is also recorded.
    QObject::connect(&partsOf(*m_form).tray, &TrayWiring::sentToTray, [this] { m_sentToTray = true; });
    m_form->Form_Load();
    // each test looks at the messages of its own commands; a load message is only worth a note
    for (const RecordingPrompts::Message& message : prompts.messages)
        qWarning("message during the load: %s", qPrintable(message.text));
    prompts.messages.clear();
}

LauncherUnderTest::~LauncherUnderTest() {
    // The form goes first so it lets go of its servers before endProgramsIn ends the rest.
    m_form.reset();
    endProgramsIn(m_demo.root());
}

void LauncherUnderTest::setCommandLine(const QString& port, const QString& players, const QString& map,
                                       const QString& heapSize, Qt::CheckState lan) {
    control<QLineEdit>(*m_form, "txtPort").setText(port);
    control<QLineEdit>(*m_form, "txtPlayers").setText(players);
    control<QComboBox>(*m_form, "cmbMap").setEditText(map);
    control<QLineEdit>(*m_form, "txtHeapSize").setText(heapSize);
    control<QCheckBox>(*m_form, "chkLan").setCheckState(lan);
}

void LauncherUnderTest::setStartChoices(Qt::CheckState serverDoc, Qt::CheckState schedule,
                                        Qt::CheckState alwaysUp) {
    control<QCheckBox>(*m_form, "chkServerDoc").setCheckState(serverDoc);
    control<QCheckBox>(*m_form, "chkTime").setCheckState(schedule);
    control<QCheckBox>(*m_form, "ChkAlwaysUp").setCheckState(alwaysUp);
}

} // namespace tw::test
