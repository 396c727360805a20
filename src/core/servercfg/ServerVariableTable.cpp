#include "core/servercfg/ServerVariableTable.h"

#include <array>

namespace tw {

namespace {

using enum ValueForm;
using A = ReaderAction;

constexpr std::array<ServerVariableRow, 45> rows{{
    {"//Marrowby's Server.cfg", "", None, A::MatchFirstLine, false},
    {"hostname ", "txtServer", QuotedText, A::ServerName, false},
    {"//maxplayers ", "txtPlayers", Text, A::Text, false},
    {"mp_limitteams ", "txtLimitTeams", Text, A::Text, false},
    {"mp_roundtime ", "txtRoundTime", Text, A::Text, false},
    {"motd_Display_time ", "txtMOTDdt", Text, A::Text, false},
    {"mp_c4timer ", "txtC4Timer", Text, A::Text, false},
    {"mp_FreezeTime ", "txtFreezeTime", Text, A::Text, false},
    {"mp_ghostfrequency ", "txtGhost", Text, A::Text, false},
    {"rcon_password ", "txtRconPass", Password, A::Password, false},
    {"mp_friendlyfire", "chkFF", Switch, A::CheckState, false},
    {"sv_allow_download", "chkAllowDownload", CommentedWhenSet, A::Skip, false},
    {"sv_allowdownload", "chkAllowDownload", Switch, A::CheckState, false},
    {"sv_allow_upload", "chkAllowUpload", CommentedWhenSet, A::Skip, false},
    {"sv_allowupload", "chkAllowUpload", Switch, A::CheckState, false},
    {"mp_friendly_grenade_damage", "chkGrenade", Switch, A::CheckState, false},
    {"mp_autokick", "chkAutokick", Switch, A::CheckState, false},
    {"pausable", "chkPausable", Switch, A::CheckState, false},
    {"mp_footsteps", "chkFoot", Switch, A::CheckState, false},
    {"mp_flashlight", "chkFlashlight", Switch, A::CheckState, false},
    {"mp_chasecam", "cmbChaseCam", Mode, A::Selection, false},
    {"decalfrequency ", "txtDecalFrequency", Text, A::Text, false},
    {"//filterban", "chkFilterban", Switch, A::Skip, false},
    {"//hostport ", "txtPort", Text, A::Text, false},
    {"//port ", "txtPort", Text, A::Skip, false},
    {"mp_autocrosshair", "chkAutoAim", Switch, A::CheckState, false},
    {"sv_aim", "chkAutoAim", Switch, A::Skip, false},
    {"mp_decals ", "txtDecals", Text, A::Text, false},
    {"mp_falldamage", "chkFallDamage", Switch, A::CheckState, false},
    {"mp_fraglimit ", "txtFragLimit", Text, A::Text, false},
    {"mp_logfile", "chkLogFile", Switch, A::CheckState, false},
    {"mp_timelimit ", "txtTimeLimit", Text, A::Text, false},
    {"sv_password ", "txtServerPass", Password, A::Password, false},
    {"sv_lan", "chkLan", Switch, A::CheckState, false},
    {"sv_maxrate ", "txtMaxRate", Text, A::Text, false},
    {"sv_minrate ", "txtMinRate", Text, A::Text, false},
    {"sv_timeout ", "txtTimeOut", Text, A::Text, false},
    {"mp_freezetime ", "txtFreezeTime", Text, A::Text, false},
    {"sv_maxspeed ", "txtMaxSpeed", Text, A::Text, true},
    {"mp_autobalanceteams ", "txtAutoBalance", Text, A::Text, false},
    {"mp_tkpunish", "chkTKPunish", Switch, A::CheckState, false},
    {"log on", "chkLogFile", CommentedWhenClear, A::Skip, false},
    {"mp_forcechasecam ", "chkChaseCam", Switch, A::CheckState, false},
    {"mp_logmessages ", "chkLogMessages", Switch, A::CheckState, false},
    {"mp_hostagepenalty ", "txtHostagePenalty", Text, A::Text, false},
}};

} // namespace

std::span<const ServerVariableRow> serverVariableTable() {
    return rows;
}

QString serverCfgFirstLine() {
    return QString::fromLatin1(rows.front().literal);
}

QStringList writeOnEditControls() {
    QStringList names;
    for (const ServerVariableRow& row : rows) {
        const QString source = QString::fromLatin1(row.source);
        if (!source.isEmpty() && source != u"chkFilterban" && !names.contains(source))
            names << source;
    }
    names << QStringLiteral("txtChallengeTime");
    return names;
}

bool isBlankText(const QString& text) {
    return QString::compare(text, QStringLiteral(" "), Qt::CaseSensitive) <= 0;
}

QString signedNumberForm(int number) {
    return number < 0 ? QString::number(number) : QLatin1Char(' ') + QString::number(number);
}

} // namespace tw
