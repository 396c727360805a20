/*
 * Builds the Alerts dialog's widgets once, fills them from the settings each time showWindow runs,
 * and turns them back into AlertSettings through edited(). The event check boxes line up by index
 * with switchableAlertKinds(). The test button sends the edited, not yet saved, settings, and
 * accept() checks the URL before saving and closing.
 */
#include "gui/alerts/AlertsDialog.h"

#include "core/alerts/Alert.h"
#include "core/alerts/IncidentReporter.h"
#include "core/alerts/WebhookSender.h"
#include "core/settings/Settings.h"
#include "gui/common/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tw {

namespace {

// A caption for each kind named here; any other kind shows its alertKindName.
QString eventCaption(AlertKind kind) {
    switch (kind) {
    case AlertKind::Crashed:
        return QStringLiteral("The server crashed");
    case AlertKind::CrashLoop:
        return QStringLiteral("A crash loop was braked");
    case AlertKind::Hung:
        return QStringLiteral("The server hung and was restarted");
    case AlertKind::BackUp:
        return QStringLiteral("Running again after a crash");
    case AlertKind::PlannedRestart:
        return QStringLiteral("A planned restart was done");
    case AlertKind::UpdateFinished:
        return QStringLiteral("An update finished");
    case AlertKind::UpdateFailed:
        return QStringLiteral("An update failed");
    default:
        return alertKindName(kind);
    }
}

} // namespace

AlertsDialog::AlertsDialog(Settings& settings, IncidentReporter& incidents, const WindowMessages& messages,
                           QWidget* parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_incidents(incidents)
    , m_messages(messages)
    , m_url(new QLineEdit(this))
    , m_format(new QComboBox(this))
    , m_testResult(new QLabel(this)) {
    setObjectName(QStringLiteral("frmAlerts"));
    setWindowTitle(QStringLiteral("Alerts"));
    m_url->setObjectName(QStringLiteral("txtWebhookUrl"));
    m_url->setEchoMode(QLineEdit::PasswordEchoOnEdit); // a secret: not shown to whoever looks on
    m_url->setPlaceholderText(QStringLiteral("https://…"));
    m_format->setObjectName(QStringLiteral("cmbAlertFormat"));
    m_format->addItems({QStringLiteral("Chat message (Discord and the like)"), QStringLiteral("Plain JSON")});
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("&Webhook URL:"), m_url);
    fields->addRow(QStringLiteral("&Format:"), m_format);

    auto* events = new QGroupBox(QStringLiteral("Send"), this);
    auto* eventRows = new QVBoxLayout(events);
    // Each box is named after its kind and appended to m_events in this order, the order
    // showWindow and edited() index by.
    for (const AlertKind kind : switchableAlertKinds()) {
        auto* box = new QCheckBox(eventCaption(kind), events);
        box->setObjectName(QStringLiteral("chkAlert_") + alertKindName(kind));
        eventRows->addWidget(box);
        m_events << box;
    }

    auto* test = new QPushButton(QStringLiteral("Send test alert"), this);
    test->setObjectName(QStringLiteral("cmdTestAlert"));
    test->setAutoDefault(false); // Return keeps meaning OK
    m_testResult->setObjectName(QStringLiteral("lblTestAlert"));
    m_testResult->setAccessibleName(QStringLiteral("Test alert result"));
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(test);
    testRow->addWidget(m_testResult, 1);
    connect(test, &QPushButton::clicked, this, [this] {
        m_testResult->setText(QStringLiteral("Sending…"));
        // The answer may come after the label is gone; the QPointer is null then, so the callback
        // skips the update instead of touching a deleted label.
        QPointer<QLabel> shown = m_testResult;
        // edited() is taken at click time, so the test uses the address and format on screen even
        // before OK.
        m_incidents.sendTest(edited(), [shown](bool ok, const QString& result) {
            if (shown)
                shown->setText(ok ? QStringLiteral("Received: ") + result
                                  : QStringLiteral("Not received: ") + result);
        });
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AlertsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AlertsDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(events);
    layout->addLayout(testRow);
    layout->addWidget(buttons);
}

void AlertsDialog::showWindow() {
    const AlertSettings& alerts = m_settings.value().alerts;
    m_url->setText(alerts.webhookUrl);
    // Index 1 is "Plain JSON" and index 0 the chat message format, matching the items added in the
    // constructor.
    m_format->setCurrentIndex(alerts.plainJson ? 1 : 0);
    for (qsizetype i = 0; i < m_events.size(); ++i)
        m_events[i]->setChecked(!alerts.off.contains(alertKindName(switchableAlertKinds()[i])));
    m_testResult->clear();
    show();
    // Brings a dialog that is already open to the front instead of leaving it behind the main
    // window.
    raise();
    activateWindow();
}

AlertSettings AlertsDialog::edited() const {
    // Starts from the stored settings, so fields this dialog has no control for keep their values.
    AlertSettings alerts = m_settings.value().alerts;
    alerts.webhookUrl = m_url->text().trimmed();
    alerts.plainJson = m_format->currentIndex() == 1;
    // off is rebuilt from scratch, so names of kinds not in switchableAlertKinds() are dropped
    // from it.
    alerts.off.clear();
    for (qsizetype i = 0; i < m_events.size(); ++i)
        if (!m_events[i]->isChecked())
            alerts.off << alertKindName(switchableAlertKinds()[i]);
    return alerts;
}

void AlertsDialog::accept() {
    const AlertSettings alerts = edited();
    // An address that webhookUrlProblem refuses keeps the dialog open with focus on the field, and
    // nothing is saved.
    if (const std::optional<QString> problem = webhookUrlProblem(alerts.webhookUrl)) {
        m_messages.showMessage(*problem, QMessageBox::Warning);
        m_url->setFocus();
        return;
    }
    ServerSettings changed = m_settings.value();
    changed.alerts = alerts;
    // A failed save is reported, and the dialog still closes.
    if (const Outcome failure = m_settings.update(changed))
        m_messages.reportError(*failure);
    QDialog::accept();
}

} // namespace tw
