/*
 * Keeps the commands typed for one Half-Life folder, newest last, in memory and in a text file of
 * its own with one command a line. setHalfLifeFolder loads the list and picks the file that add
 * writes to. m_at is the walk's place, from 0 up to entries().size(); the top value means below
 * the newest.
 */
#include "core/supervision/CommandHistory.h"

#include "core/files/TextFile.h"

#include <QCryptographicHash>
#include <QDir>

namespace tw {

CommandHistory::CommandHistory(QString storageFolder)
    : m_storage(std::move(storageFolder)) {}

QString CommandHistory::filePath() const {
    if (m_storage.isEmpty() || m_halfLifePath.isEmpty())
        return {};
    // The file name is the first 24 hex digits of the SHA-256 of the cleaned absolute path, so
    // "C:/hlds/" and "C:/hlds" share one file.
    const QByteArray folder = QDir::cleanPath(QDir(m_halfLifePath).absolutePath()).toUtf8();
    const QByteArray name = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24);
    return QDir(m_storage).filePath(QString::fromLatin1(name) + QStringLiteral(".txt"));
}

void CommandHistory::setHalfLifeFolder(const QString& halfLifePath) {
    m_halfLifePath = halfLifePath;
    m_entries.clear();
    if (const QString path = filePath(); !path.isEmpty()) {
        const auto bytes = readFileBytes(path);
        // A file that could not be read leaves the history empty, and blank lines are skipped.
        if (const QByteArray* contents = std::get_if<QByteArray>(&bytes))
            for (const QByteArray& line : contents->split('\n'))
                if (!line.isEmpty())
                    m_entries << QString::fromUtf8(line);
    }
    // A longer file keeps only its newest maxEntries lines.
    if (m_entries.size() > maxEntries)
        m_entries = m_entries.mid(m_entries.size() - maxEntries);
    m_at = m_entries.size();
}

void CommandHistory::add(const QString& typed) {
    const QString command = typed.trimmed();
    // The walk starts again below the newest even when the command is not kept.
    m_at = m_entries.size();
    if (command.isEmpty() || command.contains(QLatin1Char('\n')) ||
        command.startsWith(QLatin1String("rcon_password"), Qt::CaseInsensitive))
        return;
    if (m_entries.isEmpty() || m_entries.last() != command)
        m_entries << command;
    if (m_entries.size() > maxEntries)
        m_entries.removeFirst();
    m_at = m_entries.size();
    if (const QString path = filePath(); !path.isEmpty() && QDir().mkpath(m_storage))
        (void)writeFileBytes(path, m_entries.join(QLatin1Char('\n')).toUtf8() + '\n');
}

std::optional<QString> CommandHistory::older() {
    if (m_at == 0)
        return std::nullopt;
    // Example: with a, b and c kept, Up gives c, then b; Down then gives c, then an empty line,
    // then nothing.
    return m_entries.at(--m_at);
}

std::optional<QString> CommandHistory::newer() {
    if (m_at >= m_entries.size())
        return std::nullopt;
    ++m_at;
    return m_at == m_entries.size() ? QString() : m_entries.at(m_at);
}

} // namespace tw
