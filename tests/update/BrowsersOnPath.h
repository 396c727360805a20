#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

namespace tw::test {

// A temporary folder that alone makes up PATH while this object lives, holding an executable
// file for each of `executables` and a plain (not executable) file for each of `plainFiles`.
class BrowsersOnPath {
public:
    explicit BrowsersOnPath(const QStringList& executables, const QStringList& plainFiles = {});
    ~BrowsersOnPath();
    BrowsersOnPath(const BrowsersOnPath&) = delete;
    BrowsersOnPath& operator=(const BrowsersOnPath&) = delete;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace tw::test
