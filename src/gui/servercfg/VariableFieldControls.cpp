#include "gui/servercfg/VariableFieldControls.h"

#include "core/text/CheckBoxValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace tw {

VariableFieldControls::VariableFieldControls(QWidget& form) {
    QStringList names = writeOnEditControls();
    for (const ServerVariableRow& row : serverVariableTable())
        names << QString::fromLatin1(row.source);
    for (const QString& name : names) {
        if (name.isEmpty() || m_controls.contains(name))
            continue;
        QWidget* control = form.findChild<QWidget*>(name);
        Q_ASSERT_X(control, "VariableFieldControls", qPrintable(name));
        if (control)
            m_controls.insert(name, control);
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
    QWidget* control = m_controls.value(update.control);
    const QString* text = std::get_if<QString>(&update.value);
    const int* number = std::get_if<int>(&update.value);
    if (auto* edit = qobject_cast<QLineEdit*>(control); edit && text)
        edit->setText(*text);
    else if (auto* box = qobject_cast<QCheckBox*>(control); box && number)
        box->setCheckState(checkStateOf(*number));
    else if (auto* list = qobject_cast<QComboBox*>(control); list && number)
        list->setCurrentIndex(*number);
}

void VariableFieldControls::onEdit(const QStringList& names, QObject* receiver,
                                   const std::function<void()>& edited) {
    for (const QString& name : names) {
        QWidget* control = m_controls.value(name);
        if (auto* text = qobject_cast<QLineEdit*>(control))
            QObject::connect(text, &QLineEdit::textChanged, receiver, edited);
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            QObject::connect(box, &QCheckBox::stateChanged, receiver, edited);
        else if (auto* list = qobject_cast<QComboBox*>(control))
            QObject::connect(list, &QComboBox::editTextChanged, receiver, edited);
    }
}

} // namespace tw
