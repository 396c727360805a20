/*
 * Builds the incidents group box around a single list and fills it from a JSON history. The
 * history is walked from its last entry back, so the newest incident shows first; each item shows
 * its local time and detail, and a log path, when one is set, becomes the tooltip.
 */
#include "gui/console/IncidentList.h"

#include <QDateTime>
#include <QDir>
#include <QJsonObject>
#include <QListWidget>
#include <QVBoxLayout>

namespace tw {

IncidentList::IncidentList(QWidget* parent)
    : QGroupBox(QStringLiteral("Incidents"), parent)
    , m_list(new QListWidget(this)) {
    setObjectName(QStringLiteral("fraIncidents"));
    m_list->setObjectName(QStringLiteral("lstIncidents"));
    m_list->setAccessibleName(QStringLiteral("Incidents"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
}

void IncidentList::showIncidents(const QJsonArray& history) {
    m_list->clear();
    for (qsizetype i = history.size() - 1; i >= 0; --i) {
        const QJsonObject incident = history.at(i).toObject();
        // A time string that does not parse gives an invalid date-time, whose text is empty, so
        // that item starts with the two spaces.
        const QDateTime time =
            QDateTime::fromString(incident.value(QStringLiteral("time")).toString(), Qt::ISODate)
                .toLocalTime();
        auto* item =
            new QListWidgetItem(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("  ") +
                                incident.value(QStringLiteral("detail")).toString());
        if (const QString log = incident.value(QStringLiteral("log")).toString(); !log.isEmpty())
            item->setToolTip(QStringLiteral("Log: ") + QDir::toNativeSeparators(log));
        m_list->addItem(item);
    }
}

} // namespace tw
