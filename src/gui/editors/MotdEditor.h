#pragma once

#include "core/files/ErrorControl.h"
#include "core/text/TextFileFormat.h"

#include <QObject>

namespace tw {

class Form1;

// The message-of-the-day editor: lstMotd and motd.txt of the mod folder. lstMotd is a working
// copy; motd.txt changes only on Save, which ends it with the launcher's three trailer lines.
class MotdEditor final : public QObject {
    Q_OBJECT
public:
    explicit MotdEditor(Form1& form);

    // Reloads lstMotd from motd.txt, each line whole, without the trailer lines. The caller
    // reports a failure; lstMotd is left empty then.
    Outcome cmdMotdReset_Click();
    // Writes lstMotd and the trailer to motd.txt; an empty list writes nothing.
    void cmdMotdSave_Click();
    void cmdMotdClear_Click();
    void cmdMotdRemove_Click();
    // Appends the text of txtMotdAdd, unless it is empty, and empties txtMotdAdd.
    void Command1_Click();

private:
    Form1& m_form;
    TextFormat m_fileFormat; // how motd.txt was stored when last read; Save keeps it
};

} // namespace tw
