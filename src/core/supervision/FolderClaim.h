#pragma once

#include "core/control/ControlServer.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

namespace tw {

class FolderLock;

// The claim of one program on supervising a Half-Life folder: the folder's lock, held while the
// claim stands, and the control socket that answers for it.
class FolderClaim {
public:
    FolderClaim(QString programName, ControlServer::Handler handler, ControlServer::LaterHandler later = {});
    ~FolderClaim();

    // Lets go of the folder held so far and claims `halfLifeFolder` (nothing for an empty one).
    // True when this program supervises it now; false when another one does (holder() names it).
    bool claim(const QString& halfLifeFolder);
    void release();

    bool holds() const { return m_lock != nullptr; }
    // "The server of this Half-Life folder is looked after by tarnwickd (pid 4242)" while another
    // program holds the folder; empty otherwise.
    const QString& holder() const { return m_holder; }
    // Why the control socket does not listen, when it does not.
    const QString& socketProblem() const { return m_socketProblem; }

private:
    QString m_programName;
    ControlServer::Handler m_handler;
    ControlServer::LaterHandler m_later;
    std::unique_ptr<FolderLock> m_lock;
    std::unique_ptr<ControlServer> m_server;
    QString m_holder;
    QString m_socketProblem;
};

} // namespace tw
