#pragma once

#include "core/files/ErrorControl.h"
#include "core/settings/ServerSettings.h"

#include <QObject>
#include <QString>

namespace tw {

// The one settings model of a launcher folder: the window edits it, the supervisor, the schedule and
// the hang probe read it, and every change is saved at once (the folders in hlds.cfg, the rest in
// tarnwick.ini), each file replaced whole and synced.
class Settings final : public QObject {
    Q_OBJECT
public:
    // Holds the defaults until load() or reload().
    explicit Settings(QString launcherFolder, QObject* parent = nullptr);

    const QString& launcherFolder() const { return m_launcherFolder; }
    const ServerSettings& value() const { return m_value; }

    // Reads both files; the defaults hold where nothing was saved. The failure names hlds.cfg when
    // it could not be read (the options are read all the same).
    Outcome load();
    // load(), then tells every listener when something differs.
    Outcome reload();

    // Takes `settings` and saves the options in tarnwick.ini when they differ. The two folders are
    // taken as they are and saved only by saveFolders (the Find buttons). On a failed save the value
    // is taken all the same (the operator's edit stands) and the failure, with the file as its
    // context, is returned.
    Outcome update(const ServerSettings& settings);
    // Takes and saves the two folders (hlds.cfg), written even when they are unchanged.
    Outcome saveFolders(const QString& halfLifePath, const QString& serverDocPath);
    // The Half-Life folder this run works in, taken without saving (a chooser that was cancelled).
    void useHalfLifePathUnsaved(const QString& path);

signals:
    void changed(const tw::ServerSettings& settings);

private:
    QString m_launcherFolder;
    ServerSettings m_value;
};

} // namespace tw
