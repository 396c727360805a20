#pragma once

#include "core/files/ErrorControl.h"
#include "core/files/TextFile.h"
#include "core/text/TextFileFormat.h"

#include <QObject>

class QAbstractButton;
class QLineEdit;
class QListWidget;

namespace tw {

class LauncherSession;
class WindowMessages;

// The widgets of the message-of-the-day editor.
struct MotdWidgets {
    QListWidget* lstMotd;
    QLineEdit* txtMotdAdd;
    QAbstractButton* Command1;
    QAbstractButton* cmdMotdRemove;
    QAbstractButton* cmdMotdClear;
    QAbstractButton* cmdMotdSave;
    QAbstractButton* cmdMotdReset;
};

// The message-of-the-day editor: lstMotd and motd.txt of the mod folder. lstMotd is a working
// copy; motd.txt changes only on Save, which ends it with the launcher's three trailer lines.
class MotdEditor final : public QObject {
    Q_OBJECT
public:
    MotdEditor(const MotdWidgets& widgets, const LauncherSession& session, const WindowMessages& messages,
               QObject* parent);

    // Reloads lstMotd from motd.txt, each line whole, without the trailer lines. The caller
    // reports a failure (its context names the file); lstMotd is left empty then.
    Outcome cmdMotdReset_Click();
    // Writes lstMotd and the trailer to motd.txt; an empty list writes nothing. A file changed on
    // disk since it was read or saved here is replaced only when the operator agrees, keeping it as
    // motd.txt.bak.
    void cmdMotdSave_Click();
    void cmdMotdClear_Click();
    void cmdMotdRemove_Click();
    // Appends the text of txtMotdAdd, unless it is empty, and empties txtMotdAdd.
    void Command1_Click();

private:
    QString motdPath() const;

    MotdWidgets m_widgets;
    const LauncherSession& m_session;
    const WindowMessages& m_messages;
    TextFormat m_fileFormat; // how motd.txt was stored when last read; Save keeps it
    FileStamp m_fileStamp;   // what motd.txt held when last read or saved here
};

} // namespace tw
