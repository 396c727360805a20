#pragma once

#include "core/files/ErrorControl.h"
#include "core/text/TextFileFormat.h"
#include "gui/servercfg/VariableFieldControls.h"

#include <QObject>

namespace tw {

class Form1;

// Keeps the mod's server.cfg in step with the variable fields of the main window: every edit of
// a field that the file carries rewrites it, except while the file is being read into the form.
class ServerCfgFields final : public QObject {
    Q_OBJECT
public:
    explicit ServerCfgFields(Form1& form);

    // Fills the chase-camera modes and the schedule's hour and minute lists.
    void FillComboLists();
    // Reads server.cfg into the form. A missing file is no failure: the form keeps its values.
    // After any other failure LoadingServerCfg stays set, so edits do not write. How the file is
    // stored (encoding, line ends) is kept for the writes that follow.
    Outcome ReadServerCfg();
    // Replaces server.cfg with the fields as they are now.
    Outcome WriteServerCfg();

    // "Update Server.cfg": writes unless no chase-camera type is given.
    void mnuUpdate_Click();
    // The one rule behind chkFF_Click, txtRoundTime_Change, cmbChaseCam_Change and the change
    // events of every other field server.cfg carries: rewrite the file unless it is being read.
    void VariableField_Change();

signals:
    // After each successful write of server.cfg.
    void serverCfgWritten();

private:
    QString serverCfgPath() const;
    QString writeFailureText(const Failure& failure) const;

    Form1& m_form;
    VariableFieldControls m_controls;
    QString m_shownEditFailure; // the write failure last shown for an edit; cleared by a good write
    TextFormat m_fileFormat;    // how server.cfg was stored when last read
};

} // namespace tw
