#pragma once

#include <QObject>
#include <QString>

namespace tw {

// The folders this run of the launcher works in: the Half-Life folder and the mod's folder below it.
// The window sets them; every part that reads or writes a game file asks here and hears of changes.
class LauncherSession final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The Half-Life folder without a trailing separator; empty while none is set.
    const QString& halfLifePath() const { return m_halfLifePath; }
    void setHalfLifePath(const QString& path);
    // The mod's folder name below the Half-Life folder ("cstrike").
    const QString& modFolder() const { return m_modFolder; }
    void setModFolder(const QString& folder);

    // The path of the file or folder `name` in the mod folder of the Half-Life folder.
    QString modFile(const QString& name) const;

signals:
    void halfLifePathChanged(const QString& path);
    void modFolderChanged(const QString& folder);

private:
    QString m_halfLifePath;
    QString m_modFolder;
};

} // namespace tw
