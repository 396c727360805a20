/*
 * Holds the one table of server.cfg lines that both the writer and the reader walk, plus small
 * helpers built on it. Each row pairs a literal with the form field that feeds it, the way its
 * value is rendered and the way the reader treats the line. Row order is file order, so the first
 * row is the header line the reader checks. Several fields feed two rows, so a field key is not
 * unique in the table. The helpers derive the header line and the list of fields whose edits
 * rewrite the file.
 */
#include "core/servercfg/ServerVariableTable.h"

#include <array>

namespace tw {

namespace {

using enum ValueForm;
using A = ReaderAction;

// Only the sv_maxspeed row sets optionalFromHere. Where a Switch literal ends without a blank,
// signedNumberForm supplies the separator: "mp_friendlyfire" with 1 renders as "mp_friendlyfire
// 1".
constexpr std::array<ServerVariableRow, 45> rows{{
    {"//Marrowby's Server.cfg", "", None, A::MatchFirstLine, false},
    {"hostname ", "serverName", QuotedText, A::ServerName, false},
    {"//maxplayers ", "players", Text, A::Text, false},
    {"mp_limitteams ", "limitTeams", Text, A::Text, false},
    {"mp_roundtime ", "roundTime", Text, A::Text, false},
    {"motd_Display_time ", "motdDisplayTime", Text, A::Text, false},
    {"mp_c4timer ", "c4Timer", Text, A::Text, false},
    {"mp_FreezeTime ", "freezeTime", Text, A::Text, false},
    {"mp_ghostfrequency ", "ghostFrequency", Text, A::Text, false},
    {"rcon_password ", "rconPassword", Password, A::Password, false},
    {"mp_friendlyfire", "friendlyFire", Switch, A::CheckState, false},
    {"sv_allow_download", "allowDownload", CommentedWhenSet, A::Skip, false},
    {"sv_allowdownload", "allowDownload", Switch, A::CheckState, false},
    {"sv_allow_upload", "allowUpload", CommentedWhenSet, A::Skip, false},
    {"sv_allowupload", "allowUpload", Switch, A::CheckState, false},
    {"mp_friendly_grenade_damage", "grenadeDamage", Switch, A::CheckState, false},
    {"mp_autokick", "autoKick", Switch, A::CheckState, false},
    {"pausable", "pausable", Switch, A::CheckState, false},
    {"mp_footsteps", "footsteps", Switch, A::CheckState, false},
    {"mp_flashlight", "flashlight", Switch, A::CheckState, false},
    {"mp_chasecam", "chaseCamMode", Mode, A::Selection, false},
    {"decalfrequency ", "decalFrequency", Text, A::Text, false},
    {"//filterban", "filterBan", Switch, A::Skip, false},
    {"//hostport ", "port", Text, A::Text, false},
    {"//port ", "port", Text, A::Skip, false},
    {"mp_autocrosshair", "autoAim", Switch, A::CheckState, false},
    {"sv_aim", "autoAim", Switch, A::Skip, false},
    {"mp_decals ", "decals", Text, A::Text, false},
    {"mp_falldamage", "fallDamage", Switch, A::CheckState, false},
    {"mp_fraglimit ", "fragLimit", Text, A::Text, false},
    {"mp_logfile", "logFile", Switch, A::CheckState, false},
    {"mp_timelimit ", "timeLimit", Text, A::Text, false},
    {"sv_password ", "serverPassword", Password, A::Password, false},
    {"sv_lan", "lan", Switch, A::CheckState, false},
    {"sv_maxrate ", "maxRate", Text, A::Text, false},
    {"sv_minrate ", "minRate", Text, A::Text, false},
    {"sv_timeout ", "timeOut", Text, A::Text, false},
    {"mp_freezetime ", "freezeTime", Text, A::Text, false},
    {"sv_maxspeed ", "maxSpeed", Text, A::Text, true},
    {"mp_autobalanceteams ", "autoBalance", Text, A::Text, false},
    {"mp_tkpunish", "tkPunish", Switch, A::CheckState, false},
    {"log on", "logFile", CommentedWhenClear, A::Skip, false},
    {"mp_forcechasecam ", "forceChaseCam", Switch, A::CheckState, false},
    {"mp_logmessages ", "logMessages", Switch, A::CheckState, false},
    {"mp_hostagepenalty ", "hostagePenalty", Text, A::Text, false},
}};

} // namespace

// The span views a namespace-scope constexpr array, so it stays valid for the whole run.
std::span<const ServerVariableRow> serverVariableTable() {
    return rows;
}

QString serverCfgFirstLine() {
    return QString::fromLatin1(rows.front().literal);
}

// Walks the rows in order and skips the header row's empty field, the filterBan key and any key
// already taken. Fields fed by two rows (allowDownload, port, autoAim, logFile, freezeTime)
// therefore appear once, at their first row, and challengeTime comes last.
QStringList writeOnEditFields() {
    QStringList fields;
    for (const ServerVariableRow& row : rows) {
        const QString field = QString::fromLatin1(row.field);
        if (!field.isEmpty() && field != u"filterBan" && !fields.contains(field))
            fields << field;
    }
    fields << QStringLiteral("challengeTime");
    return fields;
}

// Compares code units with a single space. "" and " " give a result of 0 or below, and "\tpw"
// sorts below the space, so all three are blank. " pw" and two spaces sort after it and are not
// blank.
bool isBlankText(const QString& text) {
    return QString::compare(text, QStringLiteral(" "), Qt::CaseSensitive) <= 0;
}

// 5 gives " 5" and -12 gives "-12". Either the blank or the minus sign keeps the number apart from
// a literal written without a trailing blank.
QString signedNumberForm(int number) {
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

} // namespace tw
