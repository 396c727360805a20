/*
 * Turns a Failure into text. description joins the kind's fixed wording with the optional detail,
 * and the ErrorControl helpers stamp an "Opening <path>" context and lay out the three-line
 * report.
 */
#include "core/files/ErrorControl.h"

#include <QDir>
#include <utility>

namespace tw {

QString Failure::description() const {
    QString text;
    // There is no default branch: each FailureKind gets its sentence here, and a value outside the
    // enum leaves the text empty.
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
    case FailureKind::ChangedOnDisk:
        text = QStringLiteral("File changed on disk since it was read");
        break;
    }
    // For CannotOpen with the detail "Permission denied" this gives "File cannot be opened
    // (Permission denied)".
    return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')');
}

QString saveFailureText(const QString& path, const Failure& failure) {
    return QStringLiteral("Could not save ") + QDir::toNativeSeparators(path) + QStringLiteral(": ") +
           failure.description();
}

namespace ErrorControl {

QString openingContext(const QString& path) {
    return QStringLiteral("Opening ") + QDir::toNativeSeparators(path);
}

Failure whileOpening(const QString& path, Failure failure) {
    // Any context the failure already carried is replaced.
    failure.context = openingContext(path);
    return failure;
}

Outcome whileOpening(const QString& path, Outcome outcome) {
    // An empty Outcome stays empty, so a success passes through unchanged.
    if (outcome)
        outcome = whileOpening(path, std::move(*outcome));
    return outcome;
}

QString reportText(const Failure& failure) {
    // The number is the enum's value, so the report for a CannotOpen failure begins with "1004".
    return QString::number(failure.number()) + QLatin1Char('\n') + failure.description() + QLatin1Char('\n') +
           failure.context;
}

} // namespace ErrorControl
} // namespace tw
