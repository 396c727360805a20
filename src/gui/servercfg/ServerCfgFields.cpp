/*
 * Keeps the mod's server.cfg in step with the form fields. Reading parses the file and applies
 * each field update to the controls; each watched edit writes all field values back. m_editsHeld
 * is raised during a read, so that the control changes the read makes do not trigger writes, and
 * it stays raised after a read failure. The format and stamp recorded by a read are passed to each
 * write, which lets the writer detect a file changed on disk. writeAskingAboutChanges then lets
 * the operator choose between overwriting with a backup and reading the file again; both the edit
 * path and the Update menu go through it.
 */
#include "gui/servercfg/ServerCfgFields.h"

#include "core/files/TextFile.h"
#include "core/servercfg/ComboLists.h"
#include "core/servercfg/ServerCfgWriter.h"
#include "core/session/LauncherSession.h"
#include "gui/common/ComboItems.h"
#include "gui/common/WindowMessages.h"

#include <QAction>
#include <QComboBox>
#include <QDir>

namespace tw {

ServerCfgFields::ServerCfgFields(const ServerCfgWidgets& widgets, VariableFieldControls fields,
                                 const LauncherSession& session, const WindowMessages& messages,
                                 QObject* parent)
    : QObject(parent)
    , m_widgets(widgets)
    , m_controls(std::move(fields))
    , m_session(session)
    , m_messages(messages) {
    // Every field listed by writeOnEditFields() calls VariableField_Change when edited.
    m_controls.onEdit(writeOnEditFields(), this, [this] { VariableField_Change(); });
    connect(m_widgets.mnuUpdate, &QAction::triggered, this, &ServerCfgFields::mnuUpdate_Click);
}

void ServerCfgFields::FillComboLists() {
    addItemsKeepingText(*m_widgets.cmbChaseCam, chaseCamModes(), ComboSelection::Cleared);
}

QString ServerCfgFields::serverCfgPath() const {
    return m_session.modFile(QStringLiteral("server.cfg"));
}

Outcome ServerCfgFields::ReadServerCfg() {
    // Held before any control is set, because apply fires the controls' edit signals, and those
    // would otherwise write a half-read form back to the file.
    m_editsHeld = true;
    const QString path = serverCfgPath();

    // Reset so that only this file's format is kept; if the file is missing, the default format is
    // what the first write uses.
    m_fileFormat = {};
    const auto text = readTextFile(path, &m_fileFormat, &m_fileStamp);
    if (const Failure* failure = std::get_if<Failure>(&text)) {
        // Any failure other than a missing file returns here with edits still held.
        if (failure->kind != FailureKind::FileNotFound)
            return ErrorControl::whileOpening(path, *failure);
        // no server.cfg yet: the form keeps its values and the first edit creates the file
        m_editsHeld = false;
        return std::nullopt;
    }
    // Updates parsed before a failure are still applied; the failure then returns with edits left
    // held.
    const ServerCfgReading reading = parseServerCfg(splitLines(std::get<QString>(text)));
    for (const FieldUpdate& update : reading.updates)
        m_controls.apply(update);
    if (reading.failure)
        return ErrorControl::whileOpening(path, reading.failure);
    m_editsHeld = false;
    return std::nullopt;
}

Outcome ServerCfgFields::WriteServerCfg(ChangedOnDisk whenChanged) {
    // Without a Half-Life folder, nothing on disk is touched and FolderNotFound is returned.
    if (m_session.halfLifePath().isEmpty())
        return Failure{FailureKind::FolderNotFound, QStringLiteral("no Half-Life folder has been chosen")};
    if (Outcome failure = writeServerCfgFile(serverCfgPath(), renderServerCfg(m_controls.values()),
                                             m_fileFormat, &m_fileStamp, whenChanged))
        return failure;
    // Cleared so that the next edit failure is shown again, even if its text matches the last one.
    m_shownEditFailure.clear();
    emit serverCfgWritten();
    return std::nullopt;
}

QString ServerCfgFields::writeFailureText(const Failure& failure) const {
    return saveFailureText(serverCfgPath(), failure);
}

Outcome ServerCfgFields::writeAskingAboutChanges() {
    Outcome failure = WriteServerCfg();
    // Success and every failure other than ChangedOnDisk are returned unchanged; only
    // ChangedOnDisk leads to the question.
    if (!failure || failure->kind != FailureKind::ChangedOnDisk)
        return failure;
    const QString path = QDir::toNativeSeparators(serverCfgPath());
    // Yes writes again with KeepAsBackup; No reads the changed file into the form instead.
    if (m_messages.ask(QStringLiteral("%1 was changed on disk since Tarnwick read or saved it.\n\n"
                                      "Yes: replace it with the values in this window; the file as it "
                                      "is now is kept as %2.\n"
                                      "No: keep the file and show its values in this window.")
                           .arg(path, path + QStringLiteral(".bak"))))
        return WriteServerCfg(ChangedOnDisk::KeepAsBackup);
    // A failed read is reported here, and success is returned either way, so the caller does not
    // also show a write failure.
    if (Outcome reading = ReadServerCfg())
        m_messages.reportError(*reading);
    return std::nullopt;
}

void ServerCfgFields::VariableField_Change() {
    if (m_editsHeld)
        return;
    const Outcome failure = writeAskingAboutChanges();
    if (!failure)
        return;
    // one box per failure, not one per keystroke, until a write succeeds again
    const QString text = writeFailureText(*failure);
    // For example, typing three characters into a field while the file cannot be written raises
    // one box, not three.
    if (text == m_shownEditFailure)
        return;
    m_shownEditFailure = text;
    m_messages.showMessage(text, QMessageBox::Warning);
}

void ServerCfgFields::mnuUpdate_Click() {
    // A blank chase-camera type blocks the write and shows only an information box.
    if (isBlankText(m_widgets.cmbChaseCam->currentText())) {
        m_messages.showMessage(QStringLiteral("Not updated, you need to choose a ChaseCam type."),
                               QMessageBox::Information);
        return;
    }
    if (const Outcome failure = writeAskingAboutChanges())
        m_messages.showMessage(writeFailureText(*failure), QMessageBox::Warning);
}

} // namespace tw
