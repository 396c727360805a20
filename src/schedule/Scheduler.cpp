#include "schedule/Scheduler.h"

#include "app/Form1.h"

#include <QTimer>

namespace tw {

Scheduler::Scheduler(Form1& form)
    : QObject(&form)
    , m_form(form)
    , m_timer2(new QTimer(this))
{
}

QTimer& Scheduler::Timer2()
{
    return *m_timer2;
}

} // namespace tw
