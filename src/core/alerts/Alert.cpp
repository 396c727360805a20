/*
 * Maps each AlertKind to its name and back through one shared table, so both directions always
 * agree, and gives the fixed list of kinds an operator may switch off.
 */
#include "core/alerts/Alert.h"

#include <array>
#include <utility>

namespace tw {

namespace {

// One entry per kind; a kind not listed here would get an empty name and could never be read back
// by alertKindNamed.
constexpr std::array<std::pair<AlertKind, const char*>, 9> names{{
    {AlertKind::Crashed, "crashed"},
    {AlertKind::CrashLoop, "crashLoop"},
    {AlertKind::Hung, "hung"},
    {AlertKind::BackUp, "backUp"},
    {AlertKind::PlannedRestart, "plannedRestart"},
    {AlertKind::UpdateFinished, "updateFinished"},
    {AlertKind::UpdateFailed, "updateFailed"},
    {AlertKind::Summary, "summary"},
    {AlertKind::Test, "test"},
}};

} // namespace

QString alertKindName(AlertKind kind) {
    for (const auto& [each, name] : names)
        if (each == kind)
            return QString::fromLatin1(name);
    return {};
}

// A linear search, exact and case-sensitive; an unknown name gives nothing rather than a default
// kind.
std::optional<AlertKind> alertKindNamed(const QString& name) {
    for (const auto& [kind, each] : names)
        if (name == QLatin1String(each))
            return kind;
    return std::nullopt;
}

const QList<AlertKind>& switchableAlertKinds() {
    // Built once on first call and returned by reference, so every caller shares the same list and
    // order.
    static const QList<AlertKind> kinds{
        AlertKind::Crashed,        AlertKind::CrashLoop,      AlertKind::Hung,        AlertKind::BackUp,
        AlertKind::PlannedRestart, AlertKind::UpdateFinished, AlertKind::UpdateFailed};
    return kinds;
}

} // namespace tw
