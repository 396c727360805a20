#pragma once

#include "app/ErrorControl.h"

#include <QObject>

namespace tw {

class Form1;

// The message-of-the-day editor: lstMotd and motd.txt of the mod folder.
class MotdEditor final : public QObject {
    Q_OBJECT
public:
    explicit MotdEditor(Form1& form);

    // Reloads lstMotd from motd.txt.
    Outcome cmdMotdReset_Click();

private:
    Form1& m_form;
};

} // namespace tw
