/*
 * Binds a group box of three widgets (an enable check box, an HH:mm time edit and an "only when
 * empty" check box) both ways to the planned-restart part of the settings. The constructor fills
 * the widgets from the current settings and then connects each widget's change signal to take.
 * take copies all three widgets into a fresh ServerSettings and passes it to Settings::update,
 * sending any failure to the report callback. The settings' changed signal calls show again, and
 * m_showing stops the widget signals that show itself raises from being written back.
 */
#include "gui/schedule/PlannedRestartControls.h"

#include "core/settings/Settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>

namespace tw {

PlannedRestartControls::PlannedRestartControls(Settings& settings, std::function<void(const Failure&)> report,
                                               QWidget* parent)
    : QGroupBox(QStringLiteral("Restart"), parent)
    , m_settings(settings)
    , m_report(std::move(report))
    , m_enabled(new QCheckBox(QStringLiteral("Planned Restart"), this))
    , m_at(new QTimeEdit(this))
    , m_onlyWhenEmpty(new QCheckBox(QStringLiteral("Only when the server is empty"), this)) {
    setObjectName(QStringLiteral("fraPlannedRestart"));
    m_enabled->setObjectName(QStringLiteral("chkPlannedRestart"));
    m_at->setObjectName(QStringLiteral("txtRestartAt"));
    m_at->setDisplayFormat(QStringLiteral("HH:mm"));
    m_onlyWhenEmpty->setObjectName(QStringLiteral("chkOnlyWhenEmpty"));
    m_enabled->setToolTip(
        QStringLiteral("Restart the server every day at this time, warning the players first"));
    auto* atLabel = new QLabel(QStringLiteral("Restart &At"), this);
    atLabel->setBuddy(m_at);
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_enabled);
    row->addWidget(atLabel);
    row->addWidget(m_at);
    row->addWidget(m_onlyWhenEmpty);
    row->addStretch();
    // The widgets are filled before the connections below are made, so the first values raise no
    // take.
    show(m_settings.value().plannedRestart);
    connect(m_enabled, &QCheckBox::toggled, this, &PlannedRestartControls::take);
    connect(m_at, &QTimeEdit::timeChanged, this, &PlannedRestartControls::take);
    connect(m_onlyWhenEmpty, &QCheckBox::toggled, this, &PlannedRestartControls::take);
    connect(&m_settings, &Settings::changed, this,
            [this](const ServerSettings& value) { show(value.plannedRestart); });
}

void PlannedRestartControls::show(const PlannedRestartSettings& planned) {
    // While this is true, take returns at once, so the setters below cannot write back a
    // half-shown mix of old and new values.
    m_showing = true;
    m_enabled->setChecked(planned.enabled);
    // The time is parsed with the same HH:mm format that take writes, for example "04:30".
    m_at->setTime(QTime::fromString(planned.at, QStringLiteral("HH:mm")));
    m_onlyWhenEmpty->setChecked(planned.onlyWhenEmpty);
    m_showing = false;
}

void PlannedRestartControls::take() {
    if (m_showing)
        return;
    ServerSettings changed = m_settings.value();
    changed.plannedRestart.enabled = m_enabled->isChecked();
    changed.plannedRestart.at = m_at->time().toString(QStringLiteral("HH:mm"));
    changed.plannedRestart.onlyWhenEmpty = m_onlyWhenEmpty->isChecked();
    // An edit that leaves the settings equal makes no update, and so no save and no changed
    // signal.
    if (changed == m_settings.value())
        return;
    // The Outcome is truthy only when it holds a failure; on success nothing is reported.
    if (const Outcome failure = m_settings.update(changed))
        m_report(*failure);
}

} // namespace tw
