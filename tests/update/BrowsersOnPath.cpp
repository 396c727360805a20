/*
 * Writes each named file as a small shell script into the temporary folder and marks only the
 * executables runnable. It then makes that folder the whole PATH until the destructor restores the
 * saved value.
 */
#include "BrowsersOnPath.h"

#include "TestSupport.h"

#include <QFile>

namespace tw::test {

BrowsersOnPath::BrowsersOnPath(const QStringList& executables, const QStringList& plainFiles)
    : m_oldPath(qgetenv("PATH")) {
    for (const QString& name : executables + plainFiles)
        writeFile(path(name), "#!/bin/sh\n");
    for (const QString& name : executables)
        QFile::setPermissions(path(name), QFile::permissions(path(name)) | QFile::ExeOwner | QFile::ExeUser);
    qputenv("PATH", QFile::encodeName(m_dir.path()));
}

BrowsersOnPath::~BrowsersOnPath() {
    qputenv("PATH", m_oldPath);
}

} // namespace tw::test
