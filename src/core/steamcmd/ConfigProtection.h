#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

namespace tw {

// The operator's files in a mod folder, kept safe across an update of the server.
//
// Before the update, copyAside() copies into the copies folder server.cfg, mapcycle.txt, motd.txt
// and every other .cfg, .txt or .ini file at the top of the mod folder that differs from what the
// last update left there (recorded in the Half-Life folder after each install or update; with no
// record, every such file). After it, putBack() writes each protected file that the update changed
// back byte for byte and keeps the update's version beside it as "<name>.update". Each file is
// replaced whole; when one cannot be, the copies stay where they are and the message names them,
// so each of the operator's files is either in place or still in the copies folder.
class ConfigProtection {
public:
    ConfigProtection(QString halfLifeFolder, QString mod);

    // Copies the protected files aside. Empty on success; otherwise why nothing was protected (no
    // copy is left behind, and nothing in the mod folder was changed).
    QString copyAside();

    struct PutBack {
        bool ok = false;
        QStringList restored;    // protected files the update had changed, now the operator's again
        QStringList updateFiles; // the update's versions kept beside them ("server.cfg.update")
        QString message;         // what happened, and on failure where the copies are
    };
    // Puts the protected files back (also after a cancelled or failed update); on success the copies
    // are removed and what the update left is recorded for the next update.
    PutBack putBack();

    // Records the mod folder's files as an install left them, for the next update. Empty on success.
    QString recordCurrent();

    QStringList protectedNames() const;
    QString copiesFolder() const { return m_copies; }
    QString recordPath() const { return m_record; }

private:
    using Hashes = QMap<QString, QByteArray>; // file name in the mod folder -> SHA-256
    Hashes currentHashes() const;
    Hashes recordedHashes() const;
    QString writeRecord(const Hashes& hashes);

    struct Kept {
        QString name;
        QByteArray bytes;
    };
    QString m_modFolder;
    QString m_copies;
    QString m_record;
    std::vector<Kept> m_kept;
};

} // namespace tw
