#include "gui/servercfg/VariableFieldControls.h"

#include "core/text/CheckBoxValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <array>

namespace tw {

namespace {

struct FieldControl {
    const char* field;
    const char* control; // the object name in the form
};

// The one place that knows which of the form's controls shows which field of server.cfg.
constexpr std::array<FieldControl, 39> fieldControls{{
    {"serverName", "txtServer"},
    {"players", "txtPlayers"},
    {"limitTeams", "txtLimitTeams"},
    {"roundTime", "txtRoundTime"},
    {"motdDisplayTime", "txtMOTDdt"},
    {"c4Timer", "txtC4Timer"},
    {"freezeTime", "txtFreezeTime"},
    {"ghostFrequency", "txtGhost"},
    {"rconPassword", "txtRconPass"},
    {"friendlyFire", "chkFF"},
    {"allowDownload", "chkAllowDownload"},
    {"allowUpload", "chkAllowUpload"},
    {"grenadeDamage", "chkGrenade"},
    {"autoKick", "chkAutokick"},
    {"pausable", "chkPausable"},
    {"footsteps", "chkFoot"},
    {"flashlight", "chkFlashlight"},
    {"chaseCamMode", "cmbChaseCam"},
    {"decalFrequency", "txtDecalFrequency"},
    {"filterBan", "chkFilterban"},
    {"port", "txtPort"},
    {"autoAim", "chkAutoAim"},
    {"decals", "txtDecals"},
    {"fallDamage", "chkFallDamage"},
    {"fragLimit", "txtFragLimit"},
    {"logFile", "chkLogFile"},
    {"timeLimit", "txtTimeLimit"},
    {"serverPassword", "txtServerPass"},
    {"lan", "chkLan"},
    {"maxRate", "txtMaxRate"},
    {"minRate", "txtMinRate"},
    {"timeOut", "txtTimeOut"},
    {"maxSpeed", "txtMaxSpeed"},
    {"autoBalance", "txtAutoBalance"},
    {"tkPunish", "chkTKPunish"},
    {"forceChaseCam", "chkChaseCam"},
    {"logMessages", "chkLogMessages"},
    {"hostagePenalty", "txtHostagePenalty"},
    {"challengeTime", "txtChallengeTime"},
}};

} // namespace

VariableFieldControls::VariableFieldControls(QWidget& form) {
    for (const FieldControl& entry : fieldControls) {
        QWidget* control = form.findChild<QWidget*>(QString::fromLatin1(entry.control));
        Q_ASSERT_X(control, "VariableFieldControls", entry.control);
        if (control)
            m_controls.insert(QString::fromLatin1(entry.field), control);
    }
}

FieldValues VariableFieldControls::values() const {
    FieldValues values;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        if (auto* text = qobject_cast<QLineEdit*>(it.value()))
            values.texts.insert(it.key(), text->text());
        else if (auto* box = qobject_cast<QCheckBox*>(it.value()))
            values.numbers.insert(it.key(), checkBoxValue(box->checkState()));
        else if (auto* list = qobject_cast<QComboBox*>(it.value()))
            values.numbers.insert(it.key(), list->currentIndex());
    }
    return values;
}

void VariableFieldControls::apply(const FieldUpdate& update) {
    QWidget* control = m_controls.value(update.field);
    const QString* text = std::get_if<QString>(&update.value);
    const int* number = std::get_if<int>(&update.value);
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && text)
        edit->setText(*text);
    else if (auto* box = qobject_cast<QCheckBox*>(control); box && number)
        box->setCheckState(checkStateOf(*number));
    else if (auto* list = qobject_cast<QComboBox*>(control); list && number)
        list->setCurrentIndex(*number);
}

void VariableFieldControls::onEdit(const QStringList& fields, QObject* receiver,
                                   const std::function<void()>& edited) {
    for (const QString& field : fields) {
        QWidget* control = m_controls.value(field);
        if (auto* text = qobject_cast<QLineEdit*>(control))
            QObject::connect(text, &QLineEdit::textChanged, receiver, edited);
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            QObject::connect(box, &QCheckBox::stateChanged, receiver, edited);
        else if (auto* list = qobject_cast<QComboBox*>(control))
            QObject::connect(list, &QComboBox::editTextChanged, receiver, edited);
    }
}

} // namespace tw
