#pragma once

#include "core/steamcmd/ServerUpdate.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

namespace tw {

class Settings;
class Supervision;

// "Update Server" for the folder this program supervises: supervision is held and the server stopped
// politely, SteamCMD updates the server with the operator's files kept safe, then supervision is
// released and the server started again when it ran. The window, the headless program and the
// command line drive it alike; the control socket reaches it through supervision ("update",
// "update-status", "update-cancel").
class SupervisedUpdate final : public QObject {
    Q_OBJECT
public:
    SupervisedUpdate(Supervision& supervision, Settings& settings, QObject* parent = nullptr);
    ~SupervisedUpdate() override;

    // Begins; why not, when it cannot begin (another update runs, another program supervises the
    // folder, no SteamCMD can be run): the server is then left as it is. A later failure is told by
    // finished.
    QString start(bool validate);
    // Ends SteamCMD; the files are put back and supervision released, then finished follows.
    void cancel();
    bool running() const { return m_running; }

    // Where the update is, as the control socket tells it: running, stage, percent, run, maxRuns,
    // and once it is over done, ok, cancelled and message.
    QJsonObject status() const { return m_status; }
    // The control socket's update requests; an empty object for any other.
    QJsonObject answer(const QJsonObject& request);

signals:
    void progress(const tw::SteamCmdProgress& progress);
    void finished(const tw::ServerUpdateResult& result);

private:
    void waitForServerEnd();
    void tell(const SteamCmdProgress& progress);
    void finish(const ServerUpdateResult& result);

    Supervision& m_supervision;
    Settings& m_settings;
    ServerUpdate* m_update = nullptr;
    QTimer m_endPoll;
    QElapsedTimer m_endWait;
    QString m_steamCmd; // found when the update began
    bool m_validate = false;
    bool m_running = false;
    bool m_cancelled = false;
    QJsonObject m_status;
};

} // namespace tw
