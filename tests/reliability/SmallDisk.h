#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tw::test {

// A tiny file system of its own (a tmpfs mounted on a temporary folder) that a test can fill to
// the last byte. Mounting needs an administrator; elsewhere problem() says why there is none.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString path() const { return m_dir.path(); }
    // Empty when the disk is mounted; otherwise why it could not be made.
    QString problem() const { return m_problem; }

    // Takes every free byte with a filler file; true once the disk refuses even one more byte.
    bool fill();
    // Gives the filler's space back.
    void release();

private:
    QString fillerPath() const;

    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_problem;
};

} // namespace tw::test
