/*
 * Holds list helpers the editors share and the save step for mod-folder files. saveModFile writes
 * once with the editor's stamp. Only when that write fails because the file changed on disk does
 * it ask the operator; on Yes it writes a second time with the file kept as a backup. A No, or any
 * other failure, ends after that one write.
 */
#include "gui/editors/EditorWidgets.h"

#include "core/session/LauncherSession.h"
#include "gui/common/WindowMessages.h"

#include <QDir>
#include <QListWidget>

namespace tw {

int selectedRow(const QListWidget& list) {
    const QList<QListWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? -1 : list.row(selected.first());
}

QStringList entryTexts(const QListWidget& list) {
    QStringList texts;
    texts.reserve(list.count());
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

namespace {

// Whether the operator lets a save replace `path`, which was changed on disk since the editor read
// or saved it. No, the default, keeps the file.
bool replaceChangedFile(const WindowMessages& messages, const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    return messages.ask(QStringLiteral("%1 was changed on disk since Tarnwick read or saved it.\n\n"
                                       "Yes: replace it with the list in this window; the file as it "
                                       "is now is kept as %2.\n"
                                       "No: keep the file as it is; the list stays as it is in this window.")
                            .arg(shown, shown + QStringLiteral(".bak")));
}

} // namespace

bool saveModFile(const LauncherSession& session, const WindowMessages& messages, const QString& name,
                 FileStamp& stamp,
                 const std::function<Outcome(const QString& path, const ReplaceChecks& checks)>& write) {
    const QString path = session.modFile(name);
    if (session.halfLifePath().isEmpty()) {
        messages.reportError(ErrorControl::whileOpening(
            path, Failure{FailureKind::FolderNotFound, QStringLiteral("no Half-Life folder is set")}));
        return false;
    }
    ReplaceChecks checks;
    checks.stamp = &stamp;
    // The outcome converts to true only on failure, and then it holds the failure's kind.
    Outcome failed = write(path, checks);
    if (failed && failed->kind == FailureKind::ChangedOnDisk) {
        // The operator's No returns false without reporting anything: the file and the list both
        // stay as they are.
        if (!replaceChangedFile(messages, path))
            return false;
        checks.whenChanged = ChangedOnDisk::KeepAsBackup;
        failed = write(path, checks);
    }
    // A failure of either write, including a second change on disk, is reported against the path.
    if (failed)
        messages.reportError(ErrorControl::whileOpening(path, *failed));
    return !failed;
}

} // namespace tw
