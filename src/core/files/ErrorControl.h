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
};

struct Failure {
    FailureKind kind;
    QString detail; // optional extra words from the system, e.g. "Permission denied"

    int number() const { return static_cast<int>(kind); }
    QString description() const;
};

// The result of a step that can fail: empty on success.
using Outcome = std::optional<Failure>;

// "Could not save " + the path in the platform's own spelling + ": " + the failure's description.
QString saveFailureText(const QString& path, const Failure& failure);

// The context line of the error report box: what the launcher was doing last.
// Set just before each file or folder step of a trapped operation; kept until the next one.
namespace ErrorControl {
void setErrorContext(const QString& context);
const QString& ErrorContext();
// "Opening " + the path in the platform's own spelling.
QString openingContext(const QString& path);
// The three lines of the report box: number, description, context.
QString reportText(const Failure& failure);
} // namespace ErrorControl

} // namespace tw
