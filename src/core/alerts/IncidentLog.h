#pragma once

#include "core/alerts/Alert.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>

namespace tw {

// The history of a server's incidents, one JSON object a line in `incidents.jsonl` of the server's
// log folder: {"time" (ISO 8601, UTC), "kind", "detail", "log"}. A new entry is appended; once
// the oldest is older than `keepDays`, or the file outgrows its limit, the history is rewritten
// with the entries still kept.
class IncidentLog {
public:
    static constexpr int defaultKeepDays = 30;
    static constexpr const char* fileName = "incidents.jsonl";

    explicit IncidentLog(QString folder = {}, int keepDays = defaultKeepDays);

    void setFolder(const QString& folder) { m_folder = folder; }
    QString path() const;
    // Adds the incident; false when it could not be written (the folder is missing or read-only).
    bool add(const Alert& alert, const QDateTime& time);
    // The entries kept at `now`, oldest first.
    QJsonArray entries(const QDateTime& now) const;

private:
    bool rewrite(const QDateTime& oldest, const QByteArray& newLine) const;

    QString m_folder;
    int m_keepDays;
};

} // namespace tw
