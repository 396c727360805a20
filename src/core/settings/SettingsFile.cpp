/*
 * Maps ServerSettings to and from tarnwick.ini through one table of keys, each with a section, a
 * name, a writer to text and a reader back. settingsIniText walks the table in order, opening a
 * section whenever it changes and quoting values that would not read back intact. readSettingsIni
 * parses lines and hands each value to the key of matching section and name. readServerSettings
 * joins the folders from hlds.cfg with these options, and writeSettingsIni stores the options in
 * an owner-only file.
 */
#include "core/settings/SettingsFile.h"

#include "core/files/LauncherFiles.h"
#include "core/files/TextFile.h"
#include "core/text/CheckBoxValue.h"

#include <QDir>
#include <QStringList>
#include <QTime>
#include <functional>
#include <vector>

namespace tw {

namespace {

// One key of the file, bound to its place in the settings.
struct IniKey {
    const char* section;
    const char* name;
    // Renders the member as text before any quoting.
    std::function<QString(const ServerSettings&)> write;
    std::function<bool(ServerSettings&, const QString&)> read; // false: the value is not understood
};

// A check box as the launcher counts it: 0 unchecked, 1 ticked, 2 grey.
QString checkText(Qt::CheckState state) {
    return QString::number(checkBoxValue(state));
}

bool readCheck(Qt::CheckState& into, const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // Anything that is not a whole number from 0 to 2 is refused, and `into` keeps its old value.
    if (!ok || value < 0 || value > 2)
        return false;
    into = checkStateOf(value);
    return true;
}

QString flagText(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

bool readFlag(bool& into, const QString& text) {
    // Matching ignores case, so "TRUE" and "False" read as well as "1" and "0". Any other word is
    // refused.
    const QString word = text.toLower();
    if (word == u"true" || word == u"1")
        into = true;
    else if (word == u"false" || word == u"0")
        into = false;
    else
        return false;
    return true;
}

// A whole number from `least` to `most`.
bool readCount(int& into, const QString& text, int least, int most) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // Both bounds are included: with 0..168, "168" is accepted, while "169" fails and leaves
    // `into` as it was.
    if (!ok || value < least || value > most)
        return false;
    into = value;
    return true;
}

// Seven digits 0, 1 or 2, Sunday first.
QString daysText(const std::array<Qt::CheckState, 7>& days) {
    QString text;
    for (const Qt::CheckState day : days)
        text += QChar(u'0' + checkBoxValue(day));
    return text;
}

bool readDays(std::array<Qt::CheckState, 7>& into, const QString& text) {
    // Exactly seven characters are needed. The digits are parsed into a local array, so one bad
    // digit leaves `into` whole.
    if (text.size() != int(into.size()))
        return false;
    std::array<Qt::CheckState, 7> days{};
    for (std::size_t i = 0; i < days.size(); ++i)
        if (!readCheck(days[i], QString(text[qsizetype(i)])))
            return false;
    into = days;
    return true;
}

// `member` may be a pointer to a data member or a lambda returning a reference, because
// std::invoke calls both. The reader accepts any text.
template <typename Member> IniKey textKey(const char* section, const char* name, Member member) {
    return {section, name, [member](const ServerSettings& s) { return std::invoke(member, s); },
            [member](ServerSettings& s, const QString& value) {
                std::invoke(member, s) = value;
                return true;
            }};
}

const std::vector<IniKey>& iniKeys() {
    // Table order is file order. Keys of one section must stay together, because settingsIniText
    // writes a new header whenever the section differs from the key before. The static is built
    // once, on the first call.
    static const std::vector<IniKey> keys = {
        textKey("Server", "Mod", &ServerSettings::mod),
        textKey("Server", "Port", &ServerSettings::port),
        textKey("Server", "Players", &ServerSettings::players),
        textKey("Server", "Map", &ServerSettings::map),
        textKey("Server", "HeapSize", &ServerSettings::heapSize),
        {"Server", "Lan", [](const ServerSettings& s) { return checkText(s.lan); },
         [](ServerSettings& s, const QString& v) { return readCheck(s.lan, v); }},
        {"Server", "ServerDoc", [](const ServerSettings& s) { return checkText(s.serverDoc); },
         [](ServerSettings& s, const QString& v) { return readCheck(s.serverDoc, v); }},
        {"Server", "AlwaysUp", [](const ServerSettings& s) { return checkText(s.alwaysUp); },
         [](ServerSettings& s, const QString& v) { return readCheck(s.alwaysUp, v); }},
        {"Server", "RestartIfHung", [](const ServerSettings& s) { return flagText(s.restartIfHung); },
         [](ServerSettings& s, const QString& v) { return readFlag(s.restartIfHung, v); }},
        {"Schedule", "Days", [](const ServerSettings& s) { return daysText(s.schedule.days); },
         [](ServerSettings& s, const QString& v) { return readDays(s.schedule.days, v); }},
        {"Schedule", "AllWeek", [](const ServerSettings& s) { return checkText(s.schedule.allWeek); },
         [](ServerSettings& s, const QString& v) { return readCheck(s.schedule.allWeek, v); }},
        textKey(
            "Schedule", "StartHour", [](auto& s) -> auto& { return s.schedule.startHour; }),
        textKey(
            "Schedule", "StartMinute", [](auto& s) -> auto& { return s.schedule.startMinute; }),
        textKey(
            "Schedule", "StopHour", [](auto& s) -> auto& { return s.schedule.stopHour; }),
        textKey(
            "Schedule", "StopMinute", [](auto& s) -> auto& { return s.schedule.stopMinute; }),
        {"Schedule", "Enable", [](const ServerSettings& s) { return checkText(s.schedule.enabled); },
         [](ServerSettings& s, const QString& v) { return readCheck(s.schedule.enabled, v); }},
        {"PlannedRestart", "Enable",
         [](const ServerSettings& s) { return flagText(s.plannedRestart.enabled); },
         [](ServerSettings& s, const QString& v) { return readFlag(s.plannedRestart.enabled, v); }},
        {"PlannedRestart", "At", [](const ServerSettings& s) { return s.plannedRestart.at; },
         [](ServerSettings& s, const QString& v) {
             // Only a time that QTime parses with "HH:mm" is accepted. "25:00" is refused and the
             // old time stays.
             if (!QTime::fromString(v, QStringLiteral("HH:mm")).isValid())
                 return false;
             s.plannedRestart.at = v;
             return true;
         }},
        {"PlannedRestart", "EveryHours",
         [](const ServerSettings& s) { return QString::number(s.plannedRestart.everyHours); },
         [](ServerSettings& s, const QString& v) {
             // From 0 to 168 hours, one week. 0 leaves the restart to the daily time.
             return readCount(s.plannedRestart.everyHours, v, 0, 24 * 7);
         }},
        {"PlannedRestart", "OnlyWhenEmpty",
         [](const ServerSettings& s) { return flagText(s.plannedRestart.onlyWhenEmpty); },
         [](ServerSettings& s, const QString& v) { return readFlag(s.plannedRestart.onlyWhenEmpty, v); }},
        {"PlannedRestart", "EmptyWaitMinutes",
         [](const ServerSettings& s) { return QString::number(s.plannedRestart.emptyWaitMinutes); },
         [](ServerSettings& s, const QString& v) {
             return readCount(s.plannedRestart.emptyWaitMinutes, v, 0, 24 * 60);
         }},
        {"PlannedRestart", "Warnings",
         [](const ServerSettings& s) {
             QStringList seconds;
             for (const int warning : s.plannedRestart.warnings)
                 seconds << QString::number(warning);
             return seconds.join(u',');
         },
         [](ServerSettings& s, const QString& v) {
             QList<int> warnings;
             // Empty pieces are skipped and each piece is trimmed, so "600, 300,,60" reads as 600,
             // 300, 60, and an empty value gives an empty list. One piece outside 1..86400 rejects
             // the whole key.
             for (const QString& piece : v.split(u',', Qt::SkipEmptyParts)) {
                 int seconds = 0;
                 if (!readCount(seconds, piece.trimmed(), 1, 24 * 3600))
                     return false;
                 warnings << seconds;
             }
             s.plannedRestart.warnings = warnings;
             return true;
         }},
        textKey(
            "PlannedRestart", "WarningText", [](auto& s) -> auto& { return s.plannedRestart.warningText; }),
        textKey(
            "Alerts", "WebhookUrl", [](auto& s) -> auto& { return s.alerts.webhookUrl; }),
        {"Alerts", "Format",
         [](const ServerSettings& s) {
             return s.alerts.plainJson ? QStringLiteral("json") : QStringLiteral("chat");
         },
         [](ServerSettings& s, const QString& v) {
             // Only the exact lower-case words are read, matching the two the writer produces.
             if (v != u"json" && v != u"chat")
                 return false;
             s.alerts.plainJson = v == u"json";
             return true;
         }},
        {"Alerts", "Off", [](const ServerSettings& s) { return s.alerts.off.join(u','); },
         [](ServerSettings& s, const QString& v) {
             // The kinds are taken as listed without checks, and empty pieces between commas are
             // dropped.
             s.alerts.off = v.split(u',', Qt::SkipEmptyParts);
             return true;
         }},
        textKey("SteamCMD", "Path", &ServerSettings::steamCmdPath),
    };
    return keys;
}

bool needsQuotes(const QString& value) {
    // The reader trims values and unescapes any value framed in quotes. Blanks at either end or a
    // leading quote would therefore not come back without quoting: " x" is written as "\" x\"" in
    // quotes.
    return !value.isEmpty() && (value.front().isSpace() || value.back().isSpace() || value.front() == u'"' ||
                                value.contains(u'\\'));
}

QString quoted(const QString& value) {
    QString text = value;
    text.replace(QStringLiteral("\\"), QStringLiteral("\\\\"))
        .replace(QStringLiteral("\""), QStringLiteral("\\\""));
    return u'"' + text + u'"';
}

QString unquoted(const QString& value) {
    // Only a value of two or more characters framed by quotes is unescaped. Anything else, such as
    // "abc or a lone quote, comes back unchanged.
    if (value.size() < 2 || value.front() != u'"' || value.back() != u'"')
        return value;
    QString text;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        // A backslash drops out and the next inner character is taken literally. A backslash
        // directly before the closing quote has no inner character after it, so it is kept.
        if (value[i] == u'\\' && i + 2 < value.size())
            ++i;
        text += value[i];
    }
    return text;
}

} // namespace

QString settingsIniText(const ServerSettings& settings) {
    QString text;
    QString section;
    for (const IniKey& key : iniKeys()) {
        // A header is written whenever the section changes, with a blank line before it except for
        // the first.
        if (section != QLatin1String(key.section)) {
            section = QLatin1String(key.section);
            text +=
                (text.isEmpty() ? QString() : QStringLiteral("\n")) + u'[' + section + QStringLiteral("]\n");
        }
        const QString value = key.write(settings);
        text += QLatin1String(key.name) + u'=' + (needsQuotes(value) ? quoted(value) : value) + u'\n';
    }
    return text;
}

void readSettingsIni(const QString& text, ServerSettings& settings) {
    QString section;
    for (const QString& rawLine : text.split(u'\n')) {
        // Trimming also removes the carriage return that CRLF line ends leave behind.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // Keys before the first header have an empty section and match no key.
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        // The line is split at the first =, so a value may itself contain = signs.
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString name = line.left(equals).trimmed();
        const QString value = unquoted(line.mid(equals + 1).trimmed());
        for (const IniKey& key : iniKeys()) {
            if (section.compare(QLatin1String(key.section), Qt::CaseInsensitive) == 0 &&
                name.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0) {
                // Each value is tried on a copy and kept only when the key's reader accepts it, so
                // an unreadable value leaves every setting as it was. A later valid line for the
                // same key overrides an earlier one.
                ServerSettings candidate = settings;
                if (key.read(candidate, value))
                    settings = candidate;
            }
        }
    }
}

SettingsReading readServerSettings(const QString& launcherFolder) {
    const QDir folder(launcherFolder);
    SettingsReading reading;
    const QString foldersFile = folder.absoluteFilePath(QString::fromLatin1(launcherSettingsFileName));
    auto folders = readLauncherSettings(foldersFile);
    // When hlds.cfg cannot be read, the failure is recorded with its path and both folders keep
    // their empty defaults.
    if (const auto* failure = std::get_if<Failure>(&folders)) {
        reading.folders = ErrorControl::whileOpening(foldersFile, *failure);
    } else {
        reading.settings.halfLifePath = std::get<LauncherSettings>(folders).halfLifePath;
        reading.settings.serverDocPath = std::get<LauncherSettings>(folders).serverDocPath;
    }
    const auto options = readTextFile(folder.absoluteFilePath(QString::fromLatin1(launcherOptionsFileName)));
    // Any failure to read tarnwick.ini, not only a missing file, is passed over silently and the
    // defaults stand.
    if (const auto* text = std::get_if<QString>(&options))
        readSettingsIni(*text, reading.settings);
    return reading;
}

Outcome writeSettingsIni(const QString& launcherFolder, const ServerSettings& settings) {
    const QString path = QDir(launcherFolder).absoluteFilePath(QString::fromLatin1(launcherOptionsFileName));
    QStringList lines = settingsIniText(settings).split(u'\n');
    // settingsIniText ends with a line break, so the split leaves one empty last element, which is
    // dropped here.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    // it holds the webhook's address, a secret: for its owner's eyes only
    ReplaceChecks checks;
    checks.ownerOnly = true;
    return ErrorControl::whileOpening(path, writeTextFile(path, lines, {}, checks));
}

} // namespace tw
