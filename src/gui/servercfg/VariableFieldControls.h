#pragma once

#include "core/servercfg/ServerCfgReader.h"
#include "core/servercfg/ServerVariableTable.h"

#include <QHash>
#include <QObject>
#include <functional>

class QWidget;

namespace tw {

// The main window's controls that show the fields server.cfg carries, found once by their object
// names and then reached by field key: text boxes give and take texts, check boxes their state
// (0 unchecked, 1 checked, 2 grayed), the chase-camera box its selected position (-1 none).
class VariableFieldControls {
public:
    explicit VariableFieldControls(QWidget& form);

    FieldValues values() const;
    // The control that shows the field; null for a key the table does not know.
    QWidget* control(const QString& field) const { return m_controls.value(field); }
    void apply(const FieldUpdate& update);

    // An operator's click toggles a check box between unchecked and checked, as the launcher's
    // boxes always did; grayed comes from server.cfg, and a grayed box clicked becomes checked.

    // Calls `edited` on every edit of the fields' controls: any change of a check box's state and
    // any change of a text box's or combo box's text, the launcher's own changes included.
    void onEdit(const QStringList& fields, QObject* receiver, const std::function<void()>& edited);

private:
    QHash<QString, QWidget*> m_controls;
};

} // namespace tw
