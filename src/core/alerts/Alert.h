#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tw {

// What the supervisor tells of a server's life, each kind one event of an incident's story.
enum class AlertKind {
    Crashed,        // the server ended by itself
    CrashLoop,      // quick exits in a row: the restart waits
    Hung,           // the server stopped answering and was ended to be started again
    BackUp,         // after an incident, a run has held
    PlannedRestart, // a planned restart is done
    UpdateFinished, // the server's files were updated
    UpdateFailed,   // an update of the server's files failed
    Summary,        // what the rate limit held back
    Test,           // "Send test alert"
};

// The event's name in settings, in the plain JSON body and in the incident history ("crashed").
QString alertKindName(AlertKind kind);
std::optional<AlertKind> alertKindNamed(const QString& name);
// The kinds an operator may switch off, in the order they are shown.
const QList<AlertKind>& switchableAlertKinds();

struct Alert {
    AlertKind kind = AlertKind::Crashed;
    QString detail;    // one line: "crash loop: 3 quick exits, next start in 30 s"
    QStringList lines; // the server's last output lines, for a crash
    QString logPath;   // the log of the run it is about; empty when none
};

} // namespace tw
