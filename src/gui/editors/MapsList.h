#pragma once

#include "core/files/ErrorControl.h"

#include <QFileSystemWatcher>
#include <QObject>

class QListWidget;

namespace tw {

// File2: the "*.bsp" files of the maps folder, kept in step with the folder on disk.
class MapsList final : public QObject {
    Q_OBJECT
public:
    explicit MapsList(QListWidget& list, QObject* parent = nullptr);

    // Shows the map files of `folder` and follows its changes. Fails when the folder does not
    // exist, leaving the list and the folder it follows as they were.
    Outcome pointAt(const QString& folder);
    QString folder() const { return m_folder; }
    // The map name of the selected file, or an empty string when none is selected.
    QString selectedMapName() const;

private:
    void refresh();

    QListWidget& m_list;
    QString m_folder;
    QFileSystemWatcher m_watcher;
};

} // namespace tw
