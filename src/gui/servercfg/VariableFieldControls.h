#pragma once

#include "core/servercfg/ServerCfgReader.h"
#include "core/servercfg/ServerVariableTable.h"
#include "gui/common/SettingsEdit.h"

#include <QHash>
#include <QObject>
#include <functional>

class QWidget;

namespace tw {

class Settings;

// The main window's controls that show the fields server.cfg carries, found once by their object
// names and then reached by field key: text boxes give and take texts, check boxes their state
// (0 unchecked, 1 checked, 2 grayed), the chase-camera box its selected position (-1 none).
class VariableFieldControls {
public:
    // Every field read from and written to its control.
    explicit VariableFieldControls(QWidget& form);
    // The same, except the fields the settings hold too (port, players, LAN): those are read from
    // `settings` and changed with `edit`, and their controls are left to the settings' view.
    VariableFieldControls(QWidget& form, const Settings& settings, SettingsEdit edit);

    FieldValues values() const;
    // The control that shows the field (for a field the settings hold, the settings' view's);
    // null for a key the table does not know.
    QWidget* control(const QString& field) const { return m_controls.value(field); }
    void apply(const FieldUpdate& update);

    // An operator's click toggles a check box between unchecked and checked, as the launcher's
    // boxes always did; grayed comes from server.cfg, and a grayed box clicked becomes checked.

    // Calls `edited` on every edit of the fields' controls: any change of a check box's state and
    // any change of a text box's or combo box's text, the launcher's own changes included; for a
    // field the settings hold, any change of its value there.
    void onEdit(const QStringList& fields, QObject* receiver, const std::function<void()>& edited);

private:
    bool heldBySettings(const QString& field) const;

    QHash<QString, QWidget*> m_controls;
    const Settings* m_settings = nullptr;
    SettingsEdit m_edit;
};

} // namespace tw
