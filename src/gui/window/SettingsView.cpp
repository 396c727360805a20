/*
 * Binds the form's controls to the shared Settings in both directions. Any text, selection or
 * check change calls take, which rebuilds a whole ServerSettings in fromControls and passes it to
 * edit for Settings::update to save. Values arriving through Settings::changed are written into
 * the controls with m_held raised, so the signals those writes cause are dropped. hold and release
 * nest through that counter, and only the release that brings it to zero takes the form, once.
 */
#include "gui/window/SettingsView.h"

#include "core/servercfg/ComboLists.h"
#include "core/settings/Settings.h"
#include "gui/common/ComboItems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace tw {

namespace {

// The four server option boxes as one list, so the constructor connects them in a loop.
std::array<QCheckBox*, 4> serverChecks(const SettingsWidgets& ui) {
    return {ui.chkLan, ui.chkServerDoc, ui.ChkAlwaysUp, ui.chkRestartIfHung};
}

// Same order as the times array in showValues, which pairs boxes and texts by index.
std::array<QComboBox*, 4> timeBoxes(const SettingsWidgets& ui) {
    return {ui.cmbStartHour, ui.cmbStartMinute, ui.cmbStopHour, ui.cmbStopMinute};
}

// A control is set only where it shows something else, so that showing a change of the settings
// leaves the text being typed (and its cursor) alone.
void showText(QLineEdit& edit, const QString& text) {
    if (edit.text() != text)
        edit.setText(text);
}

void showText(QComboBox& box, const QString& text) {
    if (box.currentText() != text)
        box.setEditText(text);
}

} // namespace

SettingsView::SettingsView(SettingsWidgets widgets, Settings& settings,
                           std::function<void(const Failure&)> report, QObject* parent)
    : QObject(parent)
    , m_ui(widgets)
    , m_settings(settings)
    , m_report(std::move(report)) {
    // take ignores each signal's argument and rereads every control, so all these connections can
    // share it.
    for (QLineEdit* text : {m_ui.txtServerDoc, m_ui.txtPort, m_ui.txtPlayers, m_ui.txtHeapSize})
        connect(text, &QLineEdit::textChanged, this, &SettingsView::take);
    for (QComboBox* box : {m_ui.cmbMod, m_ui.cmbMap, m_ui.cmbStartHour, m_ui.cmbStartMinute, m_ui.cmbStopHour,
                           m_ui.cmbStopMinute})
        connect(box, &QComboBox::currentTextChanged, this, &SettingsView::take);
    for (QCheckBox* check : serverChecks(m_ui))
        connect(check, &QCheckBox::stateChanged, this, &SettingsView::take);
    for (QCheckBox* check : m_ui.days)
        connect(check, &QCheckBox::stateChanged, this, &SettingsView::take);
    for (QCheckBox* check : {m_ui.chkAllWeek, m_ui.chkTime})
        connect(check, &QCheckBox::stateChanged, this, &SettingsView::take);
    // a change made by another part's rule is shown; one taken from the controls shows nothing new
    connect(&m_settings, &Settings::changed, this, [this](const ServerSettings& value) {
        // The counter is changed by hand, not through hold and release, because a release reaching
        // zero would call take and save the value just shown back as an edit.
        ++m_held;
        showValues(value);
        --m_held;
    });
}

// Starts from the stored value so fields with no control survive. The restart box gives a plain
// bool; the other boxes keep their three-state value.
ServerSettings SettingsView::fromControls() const {
    ServerSettings settings = m_settings.value(); // the Half-Life folder stays as it is
    settings.serverDocPath = m_ui.txtServerDoc->text();
    settings.mod = m_ui.cmbMod->currentText();
    settings.port = m_ui.txtPort->text();
    settings.players = m_ui.txtPlayers->text();
    settings.map = m_ui.cmbMap->currentText();
    settings.heapSize = m_ui.txtHeapSize->text();
    settings.lan = m_ui.chkLan->checkState();
    settings.serverDoc = m_ui.chkServerDoc->checkState();
    settings.alwaysUp = m_ui.ChkAlwaysUp->checkState();
    settings.restartIfHung = m_ui.chkRestartIfHung->isChecked();
    ScheduleSettings& schedule = settings.schedule;
    for (std::size_t day = 0; day < schedule.days.size(); ++day)
        schedule.days[day] = m_ui.days[day]->checkState();
    schedule.allWeek = m_ui.chkAllWeek->checkState();
    schedule.startHour = m_ui.cmbStartHour->currentText();
    schedule.startMinute = m_ui.cmbStartMinute->currentText();
    schedule.stopHour = m_ui.cmbStopHour->currentText();
    schedule.stopMinute = m_ui.cmbStopMinute->currentText();
    schedule.enabled = m_ui.chkTime->checkState();
    return settings;
}

void SettingsView::take() {
    // While held, the controls are being written by a load or a shown change, not edited by the
    // operator.
    if (m_held > 0)
        return;
    edit(fromControls());
}

void SettingsView::edit(const ServerSettings& value) {
    const Outcome failure = m_settings.update(value);
    // Reports only on the step from a working save to a failed one: failing, failing, working,
    // failing reports the first and the fourth.
    if (failure && !m_saveFailed && m_report)
        m_report(*failure);
    m_saveFailed = failure.has_value();
}

void SettingsView::show(const ServerSettings& settings) {
    // The closing release reaches zero and takes the form, so the saved value then also carries
    // the mod and ServerDoc folder the controls hold.
    hold();
    showValues(settings);
    release();
}

void SettingsView::showValues(const ServerSettings& settings) {
    showText(*m_ui.txtPort, settings.port);
    showText(*m_ui.txtPlayers, settings.players);
    showText(*m_ui.txtHeapSize, settings.heapSize);
    m_ui.chkLan->setCheckState(settings.lan);
    m_ui.chkServerDoc->setCheckState(settings.serverDoc);
    m_ui.ChkAlwaysUp->setCheckState(settings.alwaysUp);
    m_ui.chkRestartIfHung->setChecked(settings.restartIfHung);
    m_ui.chkAllWeek->setCheckState(settings.schedule.allWeek);
    for (std::size_t day = 0; day < settings.schedule.days.size(); ++day)
        m_ui.days[day]->setCheckState(settings.schedule.days[day]);
    const std::array<QString, 4> times = {settings.schedule.startHour, settings.schedule.startMinute,
                                          settings.schedule.stopHour, settings.schedule.stopMinute};
    const std::array<QComboBox*, 4> boxes = timeBoxes(m_ui);
    for (std::size_t i = 0; i < boxes.size(); ++i)
        showText(*boxes[i], times[i]);
    m_ui.chkTime->setCheckState(settings.schedule.enabled);
    // Inside a hold this only nests; called alone, showMap takes the form once the map text is in.
    showMap(settings.map);
}

void SettingsView::showMap(const QString& map) {
    hold();
    showText(*m_ui.cmbMap, map);
    release();
}

void SettingsView::hold() {
    ++m_held;
}

void SettingsView::release() {
    // A release with no hold leaves the counter at zero and takes nothing.
    if (m_held > 0 && --m_held == 0)
        take();
}

void SettingsView::fillTimeLists() {
    addItemsKeepingText(*m_ui.cmbStartHour, hourEntries(), ComboSelection::Cleared);
    addItemsKeepingText(*m_ui.cmbStopHour, hourEntries(), ComboSelection::Cleared);
    addItemsKeepingText(*m_ui.cmbStartMinute, minuteEntries(), ComboSelection::Cleared);
    addItemsKeepingText(*m_ui.cmbStopMinute, minuteEntries(), ComboSelection::Cleared);
}

void SettingsView::clearMapList() {
    m_ui.cmbMap->clear();
    m_ui.cmbMap->clearEditText();
}

void SettingsView::addToMapList(const QStringList& names) {
    addItemsKeepingText(*m_ui.cmbMap, names, ComboSelection::Kept);
}

void SettingsView::focusMap() {
    m_ui.cmbMap->setFocus(Qt::OtherFocusReason);
}

} // namespace tw
