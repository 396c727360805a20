#pragma once

#include "core/steamcmd/ServerUpdate.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace tw {

// An update run by the program that supervises a Half-Life folder (tarnwickd, or a window), started
// and followed over its control socket: the same progress and outcome as a SupervisedUpdate here.
class RemoteUpdate final : public QObject {
    Q_OBJECT
public:
    explicit RemoteUpdate(QString halfLifeFolder, QObject* parent = nullptr);

    // Asks the supervisor to update; why not, when it refused or did not answer.
    QString start(bool validate);
    // Asks the supervisor to cancel; finished follows once it has put the files back.
    void cancel();
    bool running() const { return m_poll.isActive(); }

signals:
    void progress(const tw::SteamCmdProgress& progress);
    void finished(const tw::ServerUpdateResult& result);

private:
    void poll();
    void finish(const ServerUpdateResult& result);

    QString m_folder;
    QTimer m_poll;
    bool m_cancelled = false;
};

} // namespace tw
