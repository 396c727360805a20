#pragma once

#include "core/files/ErrorControl.h"
#include "core/settings/ServerSettings.h"

#include <QObject>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tw {

class Settings;

// The form's controls that show the settings (the Half-Life folder is kept by its Find button).
// The view is their one owner: no other part reads or sets them; the others read the settings.
struct SettingsWidgets {
    QLineEdit* txtServerDoc = nullptr;
    QComboBox* cmbMod = nullptr;
    QLineEdit* txtPort = nullptr;
    QLineEdit* txtPlayers = nullptr;
    QComboBox* cmbMap = nullptr; // its list holds the rotation's names, as the map cycle editor tells them
    QLineEdit* txtHeapSize = nullptr;
    QCheckBox* chkLan = nullptr;
    QCheckBox* chkServerDoc = nullptr;
    QCheckBox* ChkAlwaysUp = nullptr;
    QCheckBox* chkRestartIfHung = nullptr;
    std::array<QCheckBox*, 7> days{}; // ChkSunday ... chkSaturday, Sunday first
    QCheckBox* chkAllWeek = nullptr;
    QCheckBox* chkTime = nullptr;
    QComboBox* cmbStartHour = nullptr;
    QComboBox* cmbStartMinute = nullptr;
    QComboBox* cmbStopHour = nullptr;
    QComboBox* cmbStopMinute = nullptr;
};

// The form as a view of the settings: each edit of a control is taken into the settings at once
// (and so saved); what was saved is put into the controls at start-up, and every later change of
// the settings (a rule of another part) is shown.
class SettingsView final : public QObject {
    Q_OBJECT
public:
    // `report` tells a failed save; after one, the next is told only once a save has worked again.
    SettingsView(SettingsWidgets widgets, Settings& settings, std::function<void(const Failure&)> report,
                 QObject* parent = nullptr);

    // Puts `settings` into the controls, the mod and the ServerDoc folder excepted (the mods list
    // and the launcher settings file decide them). Nothing is taken back while they change.
    void show(const ServerSettings& settings);
    // The starting map alone, when the map list has been filled again.
    void showMap(const QString& map);
    // While held (the start-up load fills the form), edits are not taken; release() takes the
    // form as it then is.
    void hold();
    void release();

    // Takes `value` into the settings as an edit is taken (see SettingsEdit), held or not.
    void edit(const ServerSettings& value);

    // The schedule's hour and minute lists: " 0" .. " 23" and "00" .. " 59", the texts kept.
    void fillTimeLists();
    // The starting map's list: emptied (list and text), or the rotation's names appended (the
    // text kept).
    void clearMapList();
    void addToMapList(const QStringList& names);
    // The starting map's box takes the focus (a start refused for want of a map).
    void focusMap();

private:
    void take();
    void showValues(const ServerSettings& settings);
    ServerSettings fromControls() const;

    SettingsWidgets m_ui;
    Settings& m_settings;
    std::function<void(const Failure&)> m_report;
    int m_held = 0;
    bool m_saveFailed = false;
};

} // namespace tw
