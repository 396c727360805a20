#include "gui/editors/EditorWidgets.h"

#include "gui/window/Form1.h"
#include "core/text/PathHelpers.h"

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

QString modFile(Form1& form, const QString& name) {
    return modPath(form.state().HalfLifePath, form.state().ModFolder, name);
}

bool saveModFile(Form1& form, const QString& name, const std::function<Outcome(const QString& path)>& write) {
    const QString path = modFile(form, name);
    const Outcome failed =
        form.state().HalfLifePath.isEmpty()
            ? Failure{FailureKind::FolderNotFound, QStringLiteral("no Half-Life folder is set")}
            : write(path);
    if (failed)
        reportFileFailure(form, path, *failed);
    return !failed;
}

void reportFileFailure(Form1& form, const QString& path, const Failure& failure) {
    ErrorControl::setErrorContext(ErrorControl::openingContext(path));
    form.ReportError(failure);
}

} // namespace tw
