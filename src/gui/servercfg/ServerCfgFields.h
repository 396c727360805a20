#pragma once

#include "core/files/ErrorControl.h"
#include "core/files/TextFile.h"
#include "core/text/TextFileFormat.h"
#include "gui/servercfg/VariableFieldControls.h"

#include <QObject>

class QAction;
class QComboBox;

namespace tw {

class LauncherSession;
class WindowMessages;

// The widgets of the server.cfg form beside the variable fields themselves.
struct ServerCfgWidgets {
    QAction* mnuUpdate;
    QComboBox* cmbChaseCam;
};

// Keeps the mod's server.cfg in step with the variable fields of the main window: every edit of
// a field that the file carries rewrites it, except while the file is being read into the form.
class ServerCfgFields final : public QObject {
    Q_OBJECT
public:
    // `fields`: the window's variable fields, found by their object names; those the settings hold
    // (port, players, LAN) are read from and written to the settings.
    ServerCfgFields(const ServerCfgWidgets& widgets, VariableFieldControls fields,
                    const LauncherSession& session, const WindowMessages& messages, QObject* parent);

    // Fills the chase-camera modes (the schedule's hour and minute lists are the settings' view's).
    void FillComboLists();
    // Reads server.cfg into the form. A missing file is no failure: the form keeps its values.
    // After any other failure edits stay held, so they do not write. How the file is stored
    // (encoding, line ends) is kept for the writes that follow. A failure's context names the file.
    Outcome ReadServerCfg();
    // Held edits leave server.cfg alone: from the choice of a folder until ReadServerCfg has read
    // its file, and after that file could not be read.
    void setEditsHeld(bool held) { m_editsHeld = held; }
    bool editsHeld() const { return m_editsHeld; }
    // Replaces server.cfg with the fields as they are now. A file changed on disk since it was
    // read or written here is left as it is (FailureKind::ChangedOnDisk) unless `whenChanged` says
    // to keep it as server.cfg.bak.
    Outcome WriteServerCfg(ChangedOnDisk whenChanged = ChangedOnDisk::Refuse);

    // "Update Server.cfg": writes unless no chase-camera type is given.
    void mnuUpdate_Click();
    // The one rule behind chkFF_Click, txtRoundTime_Change, cmbChaseCam_Change and the change
    // events of every other field server.cfg carries: rewrite the file unless it is being read.
    // Both ask the operator before replacing a file changed on disk.
    void VariableField_Change();

signals:
    // After each successful write of server.cfg.
    void serverCfgWritten();

private:
    QString serverCfgPath() const;
    QString writeFailureText(const Failure& failure) const;
    // Writes; a file changed on disk meanwhile is replaced only when the operator says so (the
    // changed file kept as server.cfg.bak), and otherwise read into the form instead.
    Outcome writeAskingAboutChanges();

    ServerCfgWidgets m_widgets;
    VariableFieldControls m_controls;
    const LauncherSession& m_session;
    const WindowMessages& m_messages;
    bool m_editsHeld = false;
    QString m_shownEditFailure; // the write failure last shown for an edit; cleared by a good write
    TextFormat m_fileFormat;    // how server.cfg was stored when last read
    FileStamp m_fileStamp;      // what it held when last read or written here
};

} // namespace tw
