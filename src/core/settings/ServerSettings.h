#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>
#include <array>

namespace tw {

// The schedule as the operator set it on the "Scheduler" tab.
struct ScheduleSettings {
    std::array<Qt::CheckState, 7> days{}; // Sunday first; a ticked or grey box allows its weekday
    Qt::CheckState allWeek = Qt::Unchecked;
    QString startHour = QStringLiteral("0"); // the time boxes' texts as typed or chosen (" 8", "30")
    QString startMinute = QStringLiteral("00");
    QString stopHour = QStringLiteral("0");
    QString stopMinute = QStringLiteral("00");
    Qt::CheckState enabled = Qt::Unchecked; // "Enable"

    bool operator==(const ScheduleSettings&) const = default;
};

// A restart planned ahead, with warnings to the players ("Planned Restart" on the Scheduler tab).
struct PlannedRestartSettings {
    bool enabled = false;
    QString at = QStringLiteral("04:00");  // "Restart At": daily at this time (HH:mm) ...
    int everyHours = 0;                    // ... or, when above 0, this long after each start of the server
    bool onlyWhenEmpty = false;            // "Only when the server is empty"
    int emptyWaitMinutes = 120;            // how long after the planned time it waits for no players
    QList<int> warnings{600, 300, 60, 10}; // seconds before the restart when the players are told
    QString warningText = QStringLiteral("The server restarts in %1."); // %1: "5 min", "10 s"

    bool operator==(const PlannedRestartSettings&) const = default;
};

// Where and how the supervisor tells of incidents. The address is a secret: it is kept in a file
// only its owner can read and never shown in a log or a message.
struct AlertSettings {
    QString webhookUrl;     // http or https; empty: no alerts are sent
    bool plainJson = false; // {"event", "server", "time", "detail"} instead of a chat's {"content"}
    QStringList off;        // the event kinds switched off ("crashed", "backUp", ...)

    bool operator==(const AlertSettings&) const = default;
};

// Everything that decides what the launcher starts and when. The defaults are the form's own: they
// hold wherever nothing was saved.
struct ServerSettings {
    QString halfLifePath;  // no trailing separator; empty while none is chosen
    QString serverDocPath; // the ServerDoc folder; empty when there is none
    QString mod = QStringLiteral("cstrike");
    QString port = QStringLiteral("27015");
    QString players = QStringLiteral("10");
    QString map; // the starting map
    QString heapSize;
    Qt::CheckState lan = Qt::Unchecked;
    Qt::CheckState serverDoc = Qt::Unchecked; // start under ServerDoc
    Qt::CheckState alwaysUp = Qt::Unchecked;  // only ticked keeps the server up
    bool restartIfHung = false;
    ScheduleSettings schedule;
    PlannedRestartSettings plannedRestart;
    AlertSettings alerts;
    QString steamCmdPath; // SteamCMD as the operator chose it; empty: looked for where it usually is

    bool operator==(const ServerSettings&) const = default;
};

} // namespace tw
