#include "StandinRecords.h"

#include "StandinLog.h"
#include "TestSupport.h"

#include <stdexcept>

namespace tw::test {

QByteArray standinImage(const char* path) {
    const QByteArray image = readFile(QString::fromUtf8(path));
    if (image.isEmpty())
        qFatal("stand-in %s is missing", path);
    return image;
}

qsizetype startCount(const QString& log) {
    try {
        return qsizetype(standin::readStartRecords(log.toStdString()).size());
    } catch (const std::runtime_error&) {
        return -1;
    }
}

} // namespace tw::test
