/*
 * Edits the message of the day in lstMotd as a working copy of the mod folder's motd.txt. Reset
 * reads the file through readMotd, keeping its format and stamp, and returns any failure; the
 * constructor's button handler reports that failure. Save hands the kept format and stamp to
 * writeMotd through saveModFile. The same web address goes to both the read and the write.
 */
#include "gui/editors/MotdEditor.h"

#include "BuildConfig.h"
#include "core/editors/MotdFile.h"
#include "core/session/LauncherSession.h"
#include "gui/common/WindowMessages.h"
#include "gui/editors/EditorWidgets.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

namespace tw {

namespace {
const QString motdName = QStringLiteral("motd.txt");

// Converts build::webSite from UTF-8 anew on each call.
QString webAddress() {
    return QString::fromUtf8(build::webSite);
}
} // namespace

MotdEditor::MotdEditor(const MotdWidgets& widgets, const LauncherSession& session,
                       const WindowMessages& messages, QObject* parent)
    : QObject(parent)
    , m_widgets(widgets)
    , m_session(session)
    , m_messages(messages) {
    connect(m_widgets.Command1, &QAbstractButton::clicked, this, &MotdEditor::Command1_Click);
    connect(m_widgets.cmdMotdRemove, &QAbstractButton::clicked, this, &MotdEditor::cmdMotdRemove_Click);
    connect(m_widgets.cmdMotdClear, &QAbstractButton::clicked, this, &MotdEditor::cmdMotdClear_Click);
    connect(m_widgets.cmdMotdSave, &QAbstractButton::clicked, this, &MotdEditor::cmdMotdSave_Click);
    // pressed as a button, Reset reports its own failure
    connect(m_widgets.cmdMotdReset, &QAbstractButton::clicked, this, [this] {
        if (Outcome failure = cmdMotdReset_Click())
            m_messages.reportError(*failure);
    });
}

QString MotdEditor::motdPath() const {
    return m_session.modFile(motdName);
}

Outcome MotdEditor::cmdMotdReset_Click() {
    QListWidget& list = *m_widgets.lstMotd;
    // The list and the format are reset before the read, so a failure leaves lstMotd empty and the
    // default format for the next Save.
    list.clear();
    m_fileFormat = {};
    const QString path = motdPath();
    auto entries = readMotd(path, webAddress(), &m_fileFormat, &m_fileStamp);
    if (auto* failure = std::get_if<Failure>(&entries))
        return ErrorControl::whileOpening(path, *failure);
    list.addItems(std::get<QStringList>(entries));
    return std::nullopt;
}

void MotdEditor::cmdMotdSave_Click() {
    const QStringList entries = entryTexts(*m_widgets.lstMotd);
    // An empty list returns before any write; the result of saveModFile is not used here.
    if (entries.isEmpty())
        return;
    saveModFile(m_session, m_messages, motdName, m_fileStamp,
                [this, &entries](const QString& path, const ReplaceChecks& checks) {
                    return writeMotd(path, entries, webAddress(), m_fileFormat, checks);
                });
}

void MotdEditor::cmdMotdClear_Click() {
    m_widgets.lstMotd->clear();
}

void MotdEditor::cmdMotdRemove_Click() {
    QListWidget& list = *m_widgets.lstMotd;
    const int row = selectedRow(list);
    if (row >= 0)
        delete list.takeItem(row);
}

void MotdEditor::Command1_Click() {
    QLineEdit& line = *m_widgets.txtMotdAdd;
    if (line.text().isEmpty())
        return;
    m_widgets.lstMotd->addItem(line.text());
    line.clear();
}

} // namespace tw
