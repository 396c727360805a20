#pragma once

#include "app/ErrorControl.h"

#include <QObject>

namespace tw {

class Form1;

// Keeps the mod's server.cfg in step with the variable fields of the main window.
class ServerCfgFields final : public QObject {
    Q_OBJECT
public:
    explicit ServerCfgFields(Form1& form);

    // Fills the chase-camera modes and the schedule's hour and minute lists.
    void FillComboLists();
    // Reads server.cfg into the form.
    Outcome ReadServerCfg();

private:
    Form1& m_form;
};

} // namespace tw
