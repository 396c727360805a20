#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tw {

// The console commands typed for a Half-Life folder, newest last, walked with Up and Down. Each
// folder keeps its last maxEntries commands in a file of its own below `storageFolder` (none: kept
// while the program runs). A command that sets rcon_password is not kept.
class CommandHistory {
public:
    static constexpr qsizetype maxEntries = 50;

    explicit CommandHistory(QString storageFolder = {});

    // The folder whose commands are walked from now on (read from its file).
    void setHalfLifeFolder(const QString& halfLifePath);
    // A command was sent: it becomes the newest (a repeat of the newest is kept once), and the walk
    // starts again below the newest.
    void add(const QString& command);
    // Up: the command before the one shown; nothing at the oldest.
    std::optional<QString> older();
    // Down: the command after the one shown; an empty line past the newest; nothing when not walking.
    std::optional<QString> newer();

    const QStringList& entries() const { return m_entries; }
    // The file of the current folder's history (empty without a storage folder or folder).
    QString filePath() const;

private:
    QString m_storage;
    QString m_halfLifePath;
    QStringList m_entries;
    qsizetype m_at = 0; // entries().size(): below the newest
};

} // namespace tw
