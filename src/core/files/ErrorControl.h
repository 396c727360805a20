#pragma once

#include <QString>
#include <optional>

namespace tw {

// The failures the launcher traps and reports in its error report box, with their numbers.
enum class FailureKind {
    FileNotFound = 1001,
    FolderNotFound = 1002,
    ReadPastEnd = 1003,
    CannotOpen = 1004,
    CannotWrite = 1005,
    BadNumber = 1006,
    NumberOutOfRange = 1007,
    // the file on disk is not the one that was read: someone else changed it meanwhile
    ChangedOnDisk = 1008,
};

struct Failure {
    FailureKind kind;
    QString detail;       // optional extra words from the system, e.g. "Permission denied"
    QString context = {}; // what the launcher was doing: the report box's third line

    int number() const { return static_cast<int>(kind); }
    QString description() const;
};

// The result of a step that can fail: empty on success.
using Outcome = std::optional<Failure>;

// "Could not save " + the path in the platform's own spelling + ": " + the failure's description.
QString saveFailureText(const QString& path, const Failure& failure);

namespace ErrorControl {
// "Opening " + the path in the platform's own spelling.
QString openingContext(const QString& path);
// `failure` of a step on `path`, with "Opening <path>" as its context line.
Failure whileOpening(const QString& path, Failure failure);
Outcome whileOpening(const QString& path, Outcome outcome);
// The three lines of the report box: number, description, context.
QString reportText(const Failure& failure);
} // namespace ErrorControl

} // namespace tw
