/*
 * Gives the tray wiring its main form, which owns it as its Qt parent.
 */
#include "tray/TrayWiring.h"

#include "app/Form1.h"

namespace tw {

TrayWiring::TrayWiring(Form1& form)
    : QObject(&form)
    , m_form(form)
{
}

void TrayWiring::createTrayIcon() {}

void TrayWiring::RemoveFromSysTray() {}

void TrayWiring::Form_Resize() {}

void TrayWiring::ChangeToolTip(const QString&) {}

} // namespace tw
