#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace tw {

// "The server of this Half-Life folder is looked after by " + `holder` (e.g. "tarnwickd (pid 4242)").
QString folderLookedAfterText(const QString& holder);

// One supervisor per Half-Life folder, whichever program it is: a lock file in the user's runtime
// folder, named after the folder's key (ControlNames.h), so that every spelling of one folder meets
// the same lock. A lock left by a process that has ended is taken over; a live holder's lock is
// never taken, however old it is. The lock is held until unlock() or the end of this object.
class FolderLock {
public:
    // `programName` is what a refused program is told about this holder ("tarnwick", "tarnwickd").
    FolderLock(QString halfLifeFolder, QString programName);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock without waiting; true when it is held (also when it already was).
    bool tryLock();
    bool isLocked() const;
    void unlock();

    // Who holds the lock: "<program> (pid N)", this object's own program when it holds it; empty
    // when nobody does. The program is the one its holder named, or else the holder's program file.
    QString holderText() const;
    // Why the last tryLock failed: folderLookedAfterText of the holder, or why the lock could not
    // be made (no private runtime folder, a folder that cannot be written).
    QString errorString() const;

    QString halfLifeFolder() const { return m_halfLifeFolder; }
    // The lock file; empty when there is no private runtime folder.
    QString lockPath() const { return m_lockPath; }

private:
    void writeHolderNote() const;

    QString m_halfLifeFolder;
    QString m_programName;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    QString m_error;
};

} // namespace tw
