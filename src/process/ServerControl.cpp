#include "process/ServerControl.h"

#include "app/Form1.h"

#include <QTimer>

namespace tw {

ServerControl::ServerControl(Form1& form)
    : QObject(&form)
    , m_form(form)
    , m_timer3(new QTimer(this))
{
}

void ServerControl::mnuStart_Click() {}

void ServerControl::mnuStop_Click() {}

void ServerControl::LaunchServer() {}

QTimer& ServerControl::Timer3()
{
    return *m_timer3;
}

QString ServerControl::uptimeText() const
{
    return {};
}

} // namespace tw
