/*
 * Keeps the loaded ServerSettings and sends edits to the two files: the folders go to hlds.cfg
 * through saveFolders, and everything else goes to tarnwick.ini through update. Each path emits
 * changed only when the held value really moved.
 */
#include "core/settings/Settings.h"

#include "core/files/LauncherFiles.h"
#include "core/settings/SettingsFile.h"

#include <QDir>

namespace tw {

namespace {

// Copies b's folders into a, so equality looks only at the options. Both are taken by value, so
// the callers' copies stay untouched.
bool sameOptions(ServerSettings a, ServerSettings b) {
    a.halfLifePath = b.halfLifePath;
    a.serverDocPath = b.serverDocPath;
    return a == b;
}

} // namespace

Settings::Settings(QString launcherFolder, QObject* parent)
    : QObject(parent)
    , m_launcherFolder(std::move(launcherFolder)) {}

Outcome Settings::load() {
    SettingsReading reading = readServerSettings(m_launcherFolder);
    m_value = std::move(reading.settings);
    return reading.folders;
}

Outcome Settings::reload() {
    const ServerSettings before = m_value;
    Outcome failure = load();
    // Compares with the value from before the read, so listeners hear only of a real difference.
    if (m_value != before)
        emit changed(m_value);
    return failure;
}

Outcome Settings::update(const ServerSettings& settings) {
    if (settings == m_value)
        return std::nullopt;
    const ServerSettings before = std::exchange(m_value, settings);
    Outcome failure;
    // Only a change beyond the folders is written. The new value is kept and changed is emitted
    // even when the write fails.
    if (!sameOptions(before, settings))
        failure = writeSettingsIni(m_launcherFolder, settings);
    emit changed(m_value);
    return failure;
}

Outcome Settings::saveFolders(const QString& halfLifePath, const QString& serverDocPath) {
    const QString path =
        QDir(m_launcherFolder).absoluteFilePath(QString::fromLatin1(launcherSettingsFileName));
    Outcome failure =
        ErrorControl::whileOpening(path, writeLauncherSettings(path, {halfLifePath, serverDocPath}));
    if (m_value.halfLifePath != halfLifePath || m_value.serverDocPath != serverDocPath) {
        m_value.halfLifePath = halfLifePath;
        m_value.serverDocPath = serverDocPath;
        emit changed(m_value);
    }
    return failure;
}

void Settings::useHalfLifePathUnsaved(const QString& path) {
    if (m_value.halfLifePath == path)
        return;
    m_value.halfLifePath = path;
    emit changed(m_value);
}

} // namespace tw
