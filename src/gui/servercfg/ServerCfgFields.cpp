#include "gui/servercfg/ServerCfgFields.h"

#include "gui/window/Form1.h"
#include "core/text/PathHelpers.h"
#include "core/files/TextFile.h"
#include "core/servercfg/ComboLists.h"
#include "core/servercfg/ServerCfgWriter.h"
#include "gui/widgets/ComboItems.h"
#include "ui_Form1.h"

namespace tw {

ServerCfgFields::ServerCfgFields(Form1& form)
    : QObject(&form)
    , m_form(form)
    , m_controls(form) {
    m_controls.onEdit(writeOnEditControls(), this, [this] { VariableField_Change(); });
    connect(m_form.ui().mnuUpdate, &QAction::triggered, this, &ServerCfgFields::mnuUpdate_Click);
}

void ServerCfgFields::FillComboLists() {
    Ui::Form1& ui = m_form.ui();
    addItemsKeepingText(*ui.cmbChaseCam, chaseCamModes(), ComboSelection::Cleared);
    addItemsKeepingText(*ui.cmbStartHour, hourEntries(), ComboSelection::Cleared);
    addItemsKeepingText(*ui.cmbStopHour, hourEntries(), ComboSelection::Cleared);
    addItemsKeepingText(*ui.cmbStartMinute, minuteEntries(), ComboSelection::Cleared);
    addItemsKeepingText(*ui.cmbStopMinute, minuteEntries(), ComboSelection::Cleared);
}

QString ServerCfgFields::serverCfgPath() const {
    return modPath(m_form.state().HalfLifePath, m_form.state().ModFolder, QStringLiteral("server.cfg"));
}

Outcome ServerCfgFields::ReadServerCfg() {
    LauncherState& state = m_form.state();
    state.LoadingServerCfg = true;
    const QString path = serverCfgPath();
    ErrorControl::setErrorContext(ErrorControl::openingContext(path));

    m_fileFormat = {};
    const auto text = readTextFile(path, &m_fileFormat);
    if (const Failure* failure = std::get_if<Failure>(&text)) {
        if (failure->kind != FailureKind::FileNotFound)
            return *failure;
        // no server.cfg yet: the form keeps its values and the first edit creates the file
        state.LoadingServerCfg = false;
        return std::nullopt;
    }
    const ServerCfgReading reading = parseServerCfg(splitLines(std::get<QString>(text)));
    for (const FieldUpdate& update : reading.updates)
        m_controls.apply(update);
    if (reading.failure)
        return reading.failure;
    state.LoadingServerCfg = false;
    return std::nullopt;
}

Outcome ServerCfgFields::WriteServerCfg() {
    if (m_form.state().HalfLifePath.isEmpty())
        return Failure{FailureKind::FolderNotFound, QStringLiteral("no Half-Life folder has been chosen")};
    if (Outcome failure =
            writeServerCfgFile(serverCfgPath(), renderServerCfg(m_controls.values()), m_fileFormat))
        return failure;
    m_shownEditFailure.clear();
    emit serverCfgWritten();
    return std::nullopt;
}

QString ServerCfgFields::writeFailureText(const Failure& failure) const {
    return saveFailureText(serverCfgPath(), failure);
}

void ServerCfgFields::VariableField_Change() {
    if (m_form.state().LoadingServerCfg)
        return;
    const Outcome failure = WriteServerCfg();
    if (!failure)
        return;
    // one box per failure, not one per keystroke, until a write succeeds again
    const QString text = writeFailureText(*failure);
    if (text == m_shownEditFailure)
        return;
    m_shownEditFailure = text;
    m_form.showMessage(text, QMessageBox::Warning);
}

void ServerCfgFields::mnuUpdate_Click() {
    if (isBlankText(m_form.ui().cmbChaseCam->currentText())) {
        m_form.showMessage(QStringLiteral("Not updated, you need to choose a ChaseCam type."),
                           QMessageBox::Information);
        return;
    }
    if (const Outcome failure = WriteServerCfg())
        m_form.showMessage(writeFailureText(*failure), QMessageBox::Warning);
}

} // namespace tw
