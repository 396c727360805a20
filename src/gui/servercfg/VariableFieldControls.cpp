/*
 * Maps server.cfg field keys to the form's controls through the fieldControls table, looking each
 * control up once by object name. It converts between those controls and FieldValues for writing
 * and FieldUpdate for reading. When built with settings, the three fields in settingFields are
 * read from and written to ServerSettings through member pointers instead of their controls. apply
 * turns such a file value into a settings edit, and onEdit turns a settings change of those values
 * into an edit notification. Texts travel as QString, check boxes and the combo box as ints, and a
 * value of the wrong kind for its control is dropped.
 */
#include "gui/servercfg/VariableFieldControls.h"

#include "core/settings/Settings.h"
#include "core/text/CheckBoxValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <vector>

namespace tw {

namespace {

// Pairs a field key, as used by FieldValues and FieldUpdate, with the object name of its control.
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

// The fields server.cfg carries that are settings too: the settings hold them, the settings' view
// shows them, and server.cfg follows the settings.
struct SettingField {
    // Each entry sets exactly one of text and state; valueOf and apply pick the kind by which one
    // is non-null.
    const char* field;
    QString ServerSettings::*text;
    Qt::CheckState ServerSettings::*state;
};

// port and players are texts in the settings; lan is a check state.
constexpr std::array<SettingField, 3> settingFields{{
    {"port", &ServerSettings::port, nullptr},
    {"players", &ServerSettings::players, nullptr},
    {"lan", nullptr, &ServerSettings::lan},
}};

// A linear search over the three entries; any other key gives null.
const SettingField* settingField(const QString& field) {
    const auto found =
        std::find_if(settingFields.begin(), settingFields.end(),
                     [&field](const SettingField& entry) { return field == QLatin1String(entry.field); });
    return found == settingFields.end() ? nullptr : &*found;
}

// The field's value as a control would give it: a text, or a check box's number.
std::variant<QString, int> valueOf(const ServerSettings& settings, const SettingField& entry) {
    // The text member is used when present; otherwise the state is converted to 0, 1 or 2 as a
    // check box would give it.
    if (entry.text)
        return settings.*entry.text;
    return checkBoxValue(settings.*entry.state);
}

} // namespace

VariableFieldControls::VariableFieldControls(QWidget& form, const Settings& settings, SettingsEdit edit)
    : VariableFieldControls(form) {
    m_settings = &settings;
    m_edit = std::move(edit);
}

bool VariableFieldControls::heldBySettings(const QString& field) const {
    // Without settings (the form-only constructor), no field is held.
    return m_settings && settingField(field);
}

VariableFieldControls::VariableFieldControls(QWidget& form) {
    for (const FieldControl& entry : fieldControls) {
        QWidget* control = form.findChild<QWidget*>(QString::fromLatin1(entry.control));
        // A missing object name fails the assertion in debug builds; otherwise the field is
        // skipped, so it is missing from values() and apply finds a null control for it.
        Q_ASSERT_X(control, "VariableFieldControls", entry.control);
        if (control)
            m_controls.insert(QString::fromLatin1(entry.field), control);
    }
}

FieldValues VariableFieldControls::values() const {
    FieldValues values;
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it) {
        // A held field's value comes from the settings, whatever its control currently shows.
        if (heldBySettings(it.key())) {
            const std::variant<QString, int> value = valueOf(m_settings->value(), *settingField(it.key()));
            if (const QString* text = std::get_if<QString>(&value))
                values.texts.insert(it.key(), *text);
            else
                values.numbers.insert(it.key(), std::get<int>(value));
        } else if (auto* text = qobject_cast<QLineEdit*>(it.value()))
            values.texts.insert(it.key(), text->text());
        else if (auto* box = qobject_cast<QCheckBox*>(it.value()))
            values.numbers.insert(it.key(), checkBoxValue(box->checkState()));
        else if (auto* list = qobject_cast<QComboBox*>(it.value()))
            values.numbers.insert(it.key(), list->currentIndex());
    }
    return values;
}

void VariableFieldControls::apply(const FieldUpdate& update) {
    if (heldBySettings(update.field)) {
        const SettingField& entry = *settingField(update.field);
        ServerSettings value = m_settings->value();
        // A value of the wrong kind for the entry, such as a text for lan, is ignored, so value
        // stays equal and no edit is made.
        if (const QString* text = std::get_if<QString>(&update.value); text && entry.text)
            value.*entry.text = *text;
        else if (const int* number = std::get_if<int>(&update.value); number && entry.state)
            value.*entry.state = checkStateOf(*number);
        // Only a real change calls m_edit, so reading a server.cfg that agrees with the settings
        // saves nothing.
        if (value != m_settings->value())
            m_edit(value);
        return;
    }
    // An unknown field gives a null control; every cast below then fails and nothing is set.
    QWidget* control = m_controls.value(update.field);
    const QString* text = std::get_if<QString>(&update.value);
    const int* number = std::get_if<int>(&update.value);
    // The value's kind must match the control: a number for a text box, or a text for a check box,
    // is dropped.
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && text)
        edit->setText(*text);
    else if (auto* box = qobject_cast<QCheckBox*>(control); box && number)
        box->setCheckState(checkStateOf(*number));
    else if (auto* list = qobject_cast<QComboBox*>(control); list && number)
        list->setCurrentIndex(*number);
}

void VariableFieldControls::onEdit(const QStringList& fields, QObject* receiver,
                                   const std::function<void()>& edited) {
    std::vector<const SettingField*> held;
    for (const QString& field : fields) {
        if (heldBySettings(field)) {
            held.push_back(settingField(field));
            continue;
        }
        QWidget* control = m_controls.value(field);
        // Each kind of control is watched through one signal; a field whose control is not one of
        // these three kinds, or that has no control, gets no connection.
        if (auto* text = qobject_cast<QLineEdit*>(control))
            QObject::connect(text, &QLineEdit::textChanged, receiver, edited);
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            QObject::connect(box, &QCheckBox::stateChanged, receiver, edited);
        else if (auto* list = qobject_cast<QComboBox*>(control))
            QObject::connect(list, &QComboBox::editTextChanged, receiver, edited);
    }
    // With no held field among those asked for, the settings are not watched at all.
    if (held.empty())
        return;
    // the values last seen, so that only a change of one of these fields counts as their edit
    auto seen = [held](const ServerSettings& settings) {
        // Collects the held fields' values from the given settings, in the order of held, so two
        // results can be compared element by element.
        std::vector<std::variant<QString, int>> values;
        for (const SettingField* entry : held)
            values.push_back(valueOf(settings, *entry));
        return values;
    };
    // last starts as the values at connection time and is updated by the mutable lambda. For
    // example, a schedule change leaves port, players and lan equal and calls nothing, while a
    // port change from "27015" to "27016" calls edited once.
    QObject::connect(m_settings, &Settings::changed, receiver,
                     [seen, last = seen(m_settings->value()), edited](const ServerSettings& value) mutable {
                         auto now = seen(value);
                         if (now == last)
                             return;
                         last = std::move(now);
                         edited();
                     });
}

} // namespace tw
