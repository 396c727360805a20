#include "core/alerts/IncidentLog.h"

#include "core/files/TextFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace tw {

namespace {

// Past this size the history keeps its newest entries in half of it: a server that crashes for
// weeks under the brake's waits fills it slowly, and never loses the newest.
constexpr qint64 largestLog = 4 * 1024 * 1024;

QDateTime timeOf(const QJsonObject& entry) {
    return QDateTime::fromString(entry.value(QStringLiteral("time")).toString(), Qt::ISODate);
}

std::optional<QJsonObject> parsedEntry(const QByteArray& line) {
    const QJsonDocument parsed = QJsonDocument::fromJson(line);
    if (!parsed.isObject() || !timeOf(parsed.object()).isValid())
        return std::nullopt;
    return parsed.object();
}

// The entries of the file's last `largestLog` bytes, oldest first; a line cut short (by a power cut
// in its write, or by where the read began) is left out.
QList<QJsonObject> readEntries(const QString& path) {
    QList<QJsonObject> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    if (file.size() > largestLog)
        file.seek(file.size() - largestLog);
    for (const QByteArray& line : file.readAll().split('\n'))
        if (const auto entry = parsedEntry(line))
            entries << *entry;
    return entries;
}

QByteArray lineOf(const QJsonObject& entry) {
    return QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

IncidentLog::IncidentLog(QString folder, int keepDays)
    : m_folder(std::move(folder))
    , m_keepDays(keepDays) {}

QString IncidentLog::path() const {
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(QString::fromLatin1(fileName));
}

bool IncidentLog::add(const Alert& alert, const QDateTime& time) {
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return false;
    const QByteArray line = lineOf({{QStringLiteral("time"), time.toUTC().toString(Qt::ISODate)},
                                    {QStringLiteral("kind"), alertKindName(alert.kind)},
                                    {QStringLiteral("detail"), alert.detail},
                                    {QStringLiteral("log"), alert.logPath}});
    QFile file(path());
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return false;
    const QDateTime oldest = time.addDays(-m_keepDays);
    const std::optional<QJsonObject> first =
        file.seek(0) ? parsedEntry(file.readLine(64 * 1024)) : std::nullopt; // the oldest kept
    if ((first && timeOf(*first) < oldest) || file.size() + line.size() > largestLog) {
        file.close();
        return rewrite(oldest, line);
    }
    // one line appended: the common case costs no read of the history. A line cut short at the end
    // (a power cut in its write) is closed first, so it does not swallow this one.
    QByteArray text = line;
    if (file.size() > 0 && file.seek(file.size() - 1) && file.read(1) != "\n")
        text.prepend('\n');
    return file.write(text) == text.size() && file.flush();
}

bool IncidentLog::rewrite(const QDateTime& oldest, const QByteArray& newLine) const {
    // rewritten whole, so a failed write keeps the history as it was
    QList<QByteArray> kept;
    qint64 size = newLine.size();
    const QList<QJsonObject> entries = readEntries(path());
    for (auto entry = entries.crbegin(); entry != entries.crend() && timeOf(*entry) >= oldest; ++entry) {
        QByteArray line = lineOf(*entry);
        size += line.size();
        if (size > largestLog / 2)
            break;
        kept.prepend(std::move(line));
    }
    kept << newLine;
    return !writeFileBytes(path(), kept.join());
}
QJsonArray IncidentLog::entries(const QDateTime& now) const {
    QJsonArray kept;
    const QDateTime oldest = now.addDays(-m_keepDays);
    for (const QJsonObject& entry : readEntries(path()))
        if (timeOf(entry) >= oldest)
            kept.append(entry);
    return kept;
}

} // namespace tw
