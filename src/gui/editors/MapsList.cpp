#include "gui/editors/MapsList.h"

#include "core/editors/MapCycleFile.h"
#include "gui/editors/EditorWidgets.h"

#include <QDir>
#include <QListWidget>

namespace tw {

MapsList::MapsList(QListWidget& list, QObject* parent)
    : QObject(parent)
    , m_list(list) {
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &MapsList::refresh);
}

Outcome MapsList::pointAt(const QString& folder) {
    if (folder.isEmpty() || !QDir(folder).exists())
        return Failure{FailureKind::FolderNotFound, {}};
    // Pointed again at the folder it follows (start-up does so right after the path change): the
    // list is already that folder's, and the watcher keeps it so, so a large folder is listed once.
    if (folder == m_folder && m_watcher.directories().contains(folder))
        return std::nullopt;
    if (!m_folder.isEmpty())
        m_watcher.removePath(m_folder);
    m_folder = folder;
    m_watcher.addPath(m_folder);
    refresh();
    return std::nullopt;
}

QString MapsList::selectedMapName() const {
    const int row = selectedRow(m_list);
    return row < 0 ? QString() : mapNameOfFile(m_list.item(row)->text());
}

void MapsList::refresh() {
    const QListWidgetItem* current = m_list.currentItem();
    const QString currentName = current ? current->text() : QString();
    const QStringList files =
        QDir(m_folder).entryList({QStringLiteral("*.bsp")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    m_list.clear();
    m_list.addItems(files);
    // the operator's pick survives a change elsewhere in the folder
    const QList<QListWidgetItem*> same = m_list.findItems(currentName, Qt::MatchExactly);
    if (!currentName.isEmpty() && !same.isEmpty())
        m_list.setCurrentItem(same.first());
}

} // namespace tw
