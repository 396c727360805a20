#include "gui/editors/EditorWidgets.h"

#include "core/session/LauncherSession.h"
#include "gui/common/WindowMessages.h"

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

bool saveModFile(const LauncherSession& session, const WindowMessages& messages, const QString& name,
                 const std::function<Outcome(const QString& path)>& write) {
    const QString path = session.modFile(name);
    const Outcome failed =
        session.halfLifePath().isEmpty()
            ? Failure{FailureKind::FolderNotFound, QStringLiteral("no Half-Life folder is set")}
            : write(path);
    if (failed)
        messages.reportError(ErrorControl::whileOpening(path, *failed));
    return !failed;
}

} // namespace tw
