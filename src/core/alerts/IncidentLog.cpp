#include "core/alerts/IncidentLog.h"

#include "core/files/TextFile.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace tw {

namespace {

constexpr qint64 largestLog = 4 * 1024 * 1024;

QDateTime timeOf(const QJsonObject& entry) {
    return QDateTime::fromString(entry.value(QStringLiteral("time")).toString(), Qt::ISODate);
}

QList<QJsonObject> readEntries(const QString& path) {
    QList<QJsonObject> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestLog)
        return entries;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonDocument parsed = QJsonDocument::fromJson(line);
        if (parsed.isObject() && timeOf(parsed.object()).isValid())
            entries << parsed.object();
    }
    return entries;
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
    QJsonObject entry{{QStringLiteral("time"), time.toUTC().toString(Qt::ISODate)},
                      {QStringLiteral("kind"), alertKindName(alert.kind)},
                      {QStringLiteral("detail"), alert.detail},
                      {QStringLiteral("log"), alert.logPath}};
    // the history is rewritten whole, so an old entry leaves as a new one comes and a failed
    // write keeps the history as it was
    QByteArray text;
    const QDateTime oldest = time.addDays(-m_keepDays);
    for (const QJsonObject& kept : readEntries(path()))
        if (timeOf(kept) >= oldest)
            text += QJsonDocument(kept).toJson(QJsonDocument::Compact) + '\n';
    text += QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    return !writeFileBytes(path(), text);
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
