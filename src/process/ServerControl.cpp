#include "process/ServerControl.h"

#include "app/Form1.h"

namespace tw {

ServerControl::ServerControl(Form1& form)
    : QObject(&form)
    , m_form(form)
{
}

} // namespace tw
