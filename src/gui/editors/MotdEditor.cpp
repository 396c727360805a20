#include "gui/editors/MotdEditor.h"

#include "BuildConfig.h"
#include "gui/window/Form1.h"
#include "gui/editors/EditorWidgets.h"
#include "core/editors/MotdFile.h"
#include "ui_Form1.h"

namespace tw {

namespace {
const QString motdName = QStringLiteral("motd.txt");

QString webAddress() {
    return QString::fromUtf8(build::webSite);
}
} // namespace

MotdEditor::MotdEditor(Form1& form)
    : QObject(&form)
    , m_form(form) {
    Ui::Form1& ui = form.ui();
    connect(ui.Command1, &QPushButton::clicked, this, &MotdEditor::Command1_Click);
    connect(ui.cmdMotdRemove, &QPushButton::clicked, this, &MotdEditor::cmdMotdRemove_Click);
    connect(ui.cmdMotdClear, &QPushButton::clicked, this, &MotdEditor::cmdMotdClear_Click);
    connect(ui.cmdMotdSave, &QPushButton::clicked, this, &MotdEditor::cmdMotdSave_Click);
    // pressed as a button, Reset reports its own failure
    connect(ui.cmdMotdReset, &QPushButton::clicked, this, [this] {
        if (Outcome failure = cmdMotdReset_Click())
            reportFileFailure(m_form, modFile(m_form, motdName), *failure);
    });
}

Outcome MotdEditor::cmdMotdReset_Click() {
    QListWidget& list = *m_form.ui().lstMotd;
    list.clear();
    m_fileFormat = {};
    auto entries = readMotd(modFile(m_form, motdName), webAddress(), &m_fileFormat);
    if (auto* failure = std::get_if<Failure>(&entries))
        return *failure;
    list.addItems(std::get<QStringList>(entries));
    return std::nullopt;
}

void MotdEditor::cmdMotdSave_Click() {
    const QStringList entries = entryTexts(*m_form.ui().lstMotd);
    if (entries.isEmpty())
        return;
    saveModFile(m_form, motdName, [this, &entries](const QString& path) {
        return writeMotd(path, entries, webAddress(), m_fileFormat);
    });
}

void MotdEditor::cmdMotdClear_Click() {
    m_form.ui().lstMotd->clear();
}

void MotdEditor::cmdMotdRemove_Click() {
    QListWidget& list = *m_form.ui().lstMotd;
    const int row = selectedRow(list);
    if (row >= 0)
        delete list.takeItem(row);
}

void MotdEditor::Command1_Click() {
    QLineEdit& line = *m_form.ui().txtMotdAdd;
    if (line.text().isEmpty())
        return;
    m_form.ui().lstMotd->addItem(line.text());
    line.clear();
}

} // namespace tw
