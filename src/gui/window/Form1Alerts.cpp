// The Scheduler tab's planned restart, and the "Alerts" window with its Server menu entry.
#include "core/supervision/Supervision.h"
#include "gui/alerts/AlertsDialog.h"
#include "gui/schedule/PlannedRestartControls.h"
#include "gui/window/Form1.h"
#include "ui_Form1.h"

namespace tw {

void Form1::setUpAlertsAndPlannedRestart() {
    Ui::Form1& ui = *m_ui;
    // below the schedule, which decides when a server runs at all
    ui.vboxSchedulerTab->insertWidget(
        ui.vboxSchedulerTab->indexOf(ui.FraScheduele) + 1,
        new PlannedRestartControls(
            *m_settings, [this](const Failure& failure) { ReportError(failure); }, ui.tabScheduler));

    m_alerts = new AlertsDialog(*m_settings, m_supervision->incidents(), *m_messages, this);
    auto* open = new QAction(QStringLiteral("Alerts…"), this);
    open->setObjectName(QStringLiteral("mnuAlerts"));
    ui.mnuServer->addAction(open);
    connect(open, &QAction::triggered, m_alerts, &AlertsDialog::showWindow);
}

} // namespace tw
