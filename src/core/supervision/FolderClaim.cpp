/*
 * Holds a Half-Life folder for this program. claim takes the folder's lock and then opens the
 * control socket with the stored handlers; release lets both go.
 */
#include "core/supervision/FolderClaim.h"

#include "core/control/FolderLock.h"

namespace tw {

FolderClaim::FolderClaim(QString programName, ControlServer::Handler handler,
                         ControlServer::LaterHandler later)
    : m_programName(std::move(programName))
    , m_handler(std::move(handler))
    , m_later(std::move(later)) {}

FolderClaim::~FolderClaim() = default;

void FolderClaim::release() {
    // The control socket goes before the lock it answers for.
    m_server.reset();
    m_lock.reset();
    m_holder.clear();
    m_socketProblem.clear();
}

bool FolderClaim::claim(const QString& halfLifeFolder) {
    release();
    if (halfLifeFolder.isEmpty())
        return false;
    auto lock = std::make_unique<FolderLock>(halfLifeFolder, m_programName);
    if (!lock->tryLock()) {
        m_holder = lock->errorString();
        return false;
    }
    m_lock = std::move(lock);
    m_server = std::make_unique<ControlServer>(halfLifeFolder, m_handler);
    m_server->setLaterHandler(m_later);
    // A socket that will not listen still leaves the claim standing, and socketProblem() says why.
    if (!m_server->listen())
        m_socketProblem = m_server->errorString();
    return true;
}

} // namespace tw
