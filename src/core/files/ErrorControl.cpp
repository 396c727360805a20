#include "core/files/ErrorControl.h"

#include <QDir>

namespace tw {

QString Failure::description() const {
    QString text;
    switch (kind) {
    case FailureKind::FileNotFound:
        text = QStringLiteral("File not found");
        break;
    case FailureKind::FolderNotFound:
        text = QStringLiteral("Folder not found");
        break;
    case FailureKind::ReadPastEnd:
        text = QStringLiteral("Read past the end of the file");
        break;
    case FailureKind::CannotOpen:
        text = QStringLiteral("File cannot be opened");
        break;
    case FailureKind::CannotWrite:
        text = QStringLiteral("File cannot be written");
        break;
    case FailureKind::BadNumber:
        text = QStringLiteral("Not a number where one is expected");
        break;
    case FailureKind::NumberOutOfRange:
        text = QStringLiteral("Number out of range");
        break;
    }
    return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')');
}

QString saveFailureText(const QString& path, const Failure& failure) {
    return QStringLiteral("Could not save ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") +
           failure.description();
}

namespace ErrorControl {

namespace {
QString& contextLine() {
    static QString line;
    return line;
}
} // namespace

void setErrorContext(const QString& context) {
    contextLine() = context;
}

const QString& ErrorContext() {
    return contextLine();
}

QString openingContext(const QString& path) {
    return QStringLiteral("Opening ") + QDir::toNativeSeparators(path);
}

QString reportText(const Failure& failure) {
    return QString::number(failure.number()) + QLatin1Char('\n') + failure.description() + QLatin1Char('\n') +
           ErrorContext();
}

} // namespace ErrorControl
} // namespace tw
