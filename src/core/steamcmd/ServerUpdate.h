#pragma once

#include "core/steamcmd/ConfigProtection.h"
#include "core/steamcmd/SteamCmdRunner.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace tw {

// An install into an empty folder, or an update of the server in a Half-Life folder.
struct ServerUpdateRequest {
    enum class Kind { Install, Update };
    Kind kind = Kind::Update;
    QString steamCmd;
    QString folder;                          // the Half-Life folder
    QString mod = QStringLiteral("cstrike"); // whose files an update protects
    bool validate = false;                   // an install always validates
    int maxRuns = 5;
};

struct ServerUpdateResult {
    bool ok = false;
    bool cancelled = false;
    QString message;         // for the operator: what was done, or what failed and what is left where
    QStringList restored;    // the operator's files put back after the update changed them
    QStringList updateFiles; // the update's versions kept beside them
};

// An install or an update from start to end: the checks, the copies of the operator's files, the
// SteamCMD runs and the files put back, also when it is cancelled. The server's supervision is held
// by whoever starts it.
class ServerUpdate final : public QObject {
    Q_OBJECT
public:
    explicit ServerUpdate(QObject* parent = nullptr);
    ~ServerUpdate() override;

    // Begins; a request that cannot be done is finished at once with why.
    void start(const ServerUpdateRequest& request);
    // Ends SteamCMD and puts the operator's files back; finished follows.
    void cancel();
    bool running() const { return m_running; }

signals:
    void progress(const tw::SteamCmdProgress& progress);
    void outputLine(const QString& line);
    void finished(const tw::ServerUpdateResult& result);

private:
    QString refusal() const;
    void steamCmdFinished(bool complete, const QString& message, bool cancelled);
    void finish(ServerUpdateResult result);

    ServerUpdateRequest m_request;
    SteamCmdRunner* m_runner = nullptr;
    std::unique_ptr<ConfigProtection> m_protection;
    SteamCmdProgress m_last;
    bool m_running = false;
};

} // namespace tw
