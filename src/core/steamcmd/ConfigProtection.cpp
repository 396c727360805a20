/*
 * Protects the operator's files in a mod folder across a server update by hashing, copying aside
 * and writing back. Hashes map each top-level .cfg, .txt or .ini name to a hex SHA-256, and the
 * record file stores that map as a JSON object after each install or update. copyAside compares
 * the current hashes with the record and keeps every file that differs, plus three fixed names,
 * both in memory (m_kept) and in the copies folder. putBack must follow on the same object,
 * because only m_kept says what to restore. Every write goes through QSaveFile, so each target is
 * replaced whole or not at all.
 */
#include "core/steamcmd/ConfigProtection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <optional>

namespace tw {

namespace {

// Matched without regard to case in copyAside; these are kept even when they match the record, so
// the update never leaves its own version of them in place.
const QStringList alwaysProtected = {QStringLiteral("server.cfg"), QStringLiteral("mapcycle.txt"),
                                     QStringLiteral("motd.txt")};

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// nullopt only when the file cannot be opened; an empty file gives an empty array, which still
// hashes and compares.
std::optional<QByteArray> readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Replaces `path` whole with `bytes`; the error on failure, empty on success.
QString writeBytes(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and renames it over path on commit, so a failure
    // anywhere leaves the old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write counts as failure; cancelWriting discards the temporary file so partial data
    // never reaches path.
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QByteArray hashOf(const QByteArray& bytes) {
    // Hex text, so the hash can be stored as a JSON string through Latin-1 and compared byte for
    // byte with a fresh one.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

// All three paths hang off the Half-Life folder: the mod folder, a copies folder named after the
// mod, and a per-mod JSON record beside them; nothing is read or made here.
ConfigProtection::ConfigProtection(QString halfLifeFolder, QString mod)
    : m_modFolder(QDir(halfLifeFolder).filePath(mod))
    , m_copies(QDir(halfLifeFolder).filePath(QStringLiteral("tarnwick-update-copies/") + mod))
    , m_record(QDir(halfLifeFolder)
                   .filePath(QStringLiteral("tarnwick-last-update-") + mod + QStringLiteral(".json"))) {}

// The files at the top of the mod folder that may be the operator's (links are left alone: putting
// one back would replace the link by a file).
ConfigProtection::Hashes ConfigProtection::currentHashes() const {
    Hashes hashes;
    const QDir dir(m_modFolder);
    // Only the top level is listed; Hidden adds dot files. Names are kept as listed, so lookups in
    // the record are case-sensitive.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString suffix = QFileInfo(name).suffix().toLower();
        // The suffix is lower-cased: "Server.CFG" counts, but "autoexec.cfg.bak" does not, since
        // its suffix is "bak".
        if (suffix != u"cfg" && suffix != u"txt" && suffix != u"ini")
            continue;
        // An unreadable file is left out of the map, so copyAside neither protects nor reports it.
        if (const std::optional<QByteArray> bytes = readBytes(dir.filePath(name)))
            hashes.insert(name, hashOf(*bytes));
    }
    return hashes;
}

ConfigProtection::Hashes ConfigProtection::recordedHashes() const {
    Hashes hashes;
    // With no record, the map is empty, so every matching file counts as changed and is protected.
    const std::optional<QByteArray> bytes = readBytes(m_record);
    if (!bytes)
        return hashes;
    // Malformed JSON gives an empty object, with the same effect as no record; a non-string value
    // becomes an empty hash, which never equals a real one.
    const QJsonObject files = QJsonDocument::fromJson(*bytes).object();
    for (auto it = files.begin(); it != files.end(); ++it)
        hashes.insert(it.key(), it.value().toString().toLatin1());
    return hashes;
}

QString ConfigProtection::writeRecord(const Hashes& hashes) {
    QJsonObject files;
    for (auto it = hashes.begin(); it != hashes.end(); ++it)
        files.insert(it.key(), QString::fromLatin1(it.value()));
    if (const QString error = writeBytes(m_record, QJsonDocument(files).toJson()); !error.isEmpty())
        return QStringLiteral("Could not record the update's files in %1: %2").arg(shown(m_record), error);
    return {};
}

QString ConfigProtection::recordCurrent() {
    return writeRecord(currentHashes());
}

QStringList ConfigProtection::protectedNames() const {
    QStringList names;
    for (const Kept& kept : m_kept)
        names << kept.name;
    return names;
}

QString ConfigProtection::copyAside() {
    // Cleared first, so a refused or failed call leaves putBack nothing to restore.
    m_kept.clear();
    // A leftover copies folder means an earlier putBack did not finish; refusing here keeps those
    // copies from being overwritten by new ones.
    if (QFileInfo::exists(m_copies))
        return QStringLiteral("The copies of an earlier update are still in %1. Put back what you need from "
                              "there and remove that folder before updating again.")
            .arg(shown(m_copies));
    const Hashes recorded = recordedHashes();
    const Hashes current = currentHashes();
    const QDir mod(m_modFolder);
    std::vector<Kept> kept;
    for (auto it = current.begin(); it != current.end(); ++it) {
        const bool always = alwaysProtected.contains(it.key(), Qt::CaseInsensitive);
        // Example: the record has server.cfg -> a1 and game.cfg -> b2, and now game.cfg hashes to
        // c3. game.cfg is kept as changed and server.cfg as always protected. A file missing from
        // the record gets an empty value, which never matches, so it is kept too.
        if (!always && recorded.value(it.key()) == it.value())
            continue; // as the last update left it: the update may replace it
        // The bytes are read again here, and these kept bytes are what putBack compares and writes
        // back.
        const std::optional<QByteArray> bytes = readBytes(mod.filePath(it.key()));
        if (!bytes)
            return QStringLiteral("Could not read %1; nothing was updated.")
                .arg(shown(mod.filePath(it.key())));
        kept.push_back({it.key(), *bytes});
    }
    // With nothing to protect, no folder is made and putBack later finds m_kept empty.
    if (kept.empty())
        return {};
    if (!QDir().mkpath(m_copies))
        return QStringLiteral("Could not make the folder %1 for copies of your files; nothing was updated.")
            .arg(shown(m_copies));
    const QDir copies(m_copies);
    for (const Kept& file : kept) {
        if (const QString error = writeBytes(copies.filePath(file.name), file.bytes); !error.isEmpty()) {
            QDir(m_copies).removeRecursively(); // nothing was changed yet: the copies are not needed
            return QStringLiteral("Could not copy %1 aside to %2 (%3); nothing was updated.")
                .arg(file.name, shown(m_copies), error);
        }
    }
    // m_kept is set only after every copy exists on disk, so putBack never restores a file whose
    // copy is missing.
    m_kept = std::move(kept);
    return {};
}

ConfigProtection::PutBack ConfigProtection::putBack() {
    PutBack result;
    // Hashed before anything is written back, so the new record describes the update's versions
    // and not the operator's.
    const Hashes left = currentHashes(); // what the update left, for the next update
    const QDir mod(m_modFolder);
    // pending starts as every kept name and loses each one once it is in place, so a failure
    // message lists only files that exist only in the copies folder.
    QStringList pending = protectedNames();
    for (const Kept& file : m_kept) {
        const QString path = mod.filePath(file.name);
        const std::optional<QByteArray> now = readBytes(path);
        QString error;
        // Compared with the bytes held in memory, not with the copy on disk.
        if (now && *now == file.bytes) {
            pending.removeOne(file.name);
            continue; // the update left it alone
        }
        // When the file is gone or unreadable, no .update file is made and the kept bytes are
        // simply written back.
        if (now) {
            const QString updatePath = path + QStringLiteral(".update");
            // The update's version is saved before the operator's is written, so a failure between
            // the two loses neither.
            error = writeBytes(updatePath, *now);
            if (error.isEmpty())
                result.updateFiles << file.name + QStringLiteral(".update");
        }
        if (error.isEmpty())
            error = writeBytes(path, file.bytes);
        // Returns at the first failure with ok false, leaving the copies folder, m_kept and the
        // record as they were; files handled before it are already restored.
        if (!error.isEmpty()) {
            result.message =
                QStringLiteral("Could not put back %1 (%2). Your own versions of %3 are still in %4.")
                    .arg(shown(path), error, pending.join(QStringLiteral(", ")), shown(m_copies));
            return result;
        }
        pending.removeOne(file.name);
        result.restored << file.name;
    }
    result.ok = true;
    // When nothing was kept, no copies folder was made, so none is removed.
    if (!m_kept.empty()) {
        if (!QDir(m_copies).removeRecursively())
            result.message = QStringLiteral("Your files are back; the copies in %1 could not be removed.")
                                 .arg(shown(m_copies));
        // rmdir removes only an empty folder, so the copies of other mods stay.
        QDir().rmdir(QFileInfo(m_copies).absolutePath()); // the copies' parent, when it is empty
    }
    m_kept.clear();
    // Written after success even when the copies could not be removed; a record error replaces the
    // earlier message.
    if (const QString error = writeRecord(left); !error.isEmpty())
        result.message = error;
    return result;
}

} // namespace tw
