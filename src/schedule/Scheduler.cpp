#include "schedule/Scheduler.h"

#include "app/Form1.h"

namespace tw {

Scheduler::Scheduler(Form1& form)
    : QObject(&form)
    , m_form(form)
{
}

} // namespace tw
