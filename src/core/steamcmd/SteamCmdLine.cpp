/*
 * Sorts single lines of SteamCMD output into progress, success, error or other, and pulls out the
 * state code, stage and percent where present. readSteamCmdLine trims the line and dispatches on
 * its prefix. Progress lines go to a strict hand parser that returns Other on any deviation, so a
 * malformed line never yields a half-filled progress.
 */
#include "core/steamcmd/SteamCmdLine.h"

#include <cctype>

namespace tw {

namespace {

// "0x" and hexadecimal digits.
bool isStateText(QStringView text) {
    // At least one hex digit must follow "0x"; "0x" alone fails.
    if (text.size() < 3 || !text.startsWith(u"0x"))
        return false;
    for (const QChar c : text.mid(2))
        if (!isxdigit(c.unicode() < 128 ? c.toLatin1() : 'g'))
            return false;
    return true;
}

// "Update state (0x61) downloading, progress: 45.23 (123 / 456)", read by hand: SteamCMD prints one
// for every step of a download, so this is read often.
SteamCmdLine progressLine(QStringView text) {
    static constexpr QStringView head = u"Update state (";
    static constexpr QStringView comma = u", progress: ";
    SteamCmdLine read;
    const qsizetype close = text.indexOf(u')', head.size());
    const qsizetype stageEnd = text.indexOf(comma);
    // For "Update state (0x61) downloading, progress: 45.23 (123 / 456)", close is 18, index 19
    // must be a space, and stageEnd (31) must be at least 20.
    if (close < 0 || stageEnd < close + 2 || text[close + 1] != u' ')
        return read;
    const QStringView state = text.mid(head.size(), close - head.size());
    const QStringView rest = text.mid(stageEnd + comma.size());
    const qsizetype numberEnd = rest.indexOf(u' ');
    // The number must be followed by " (", so a line that ends right after the percent is
    // rejected.
    if (!isStateText(state) || numberEnd <= 0 || !rest.mid(numberEnd).startsWith(u" ("))
        return read;
    const QStringView number = rest.first(numberEnd);
    for (const QChar c : number)
        if (!c.isDigit() && c != u'.')
            return read;
    bool ok = false;
    const double percent = number.toDouble(&ok);
    // Only digits and dots reach here, so there is no sign or exponent; 100 is allowed, anything
    // above it refused.
    if (!ok || percent > 100)
        return read;
    read.kind = SteamCmdLine::Kind::Progress;
    read.state = state.toString();
    // In the example, the stage is "downloading", from index 20 up to the comma at 31.
    read.stage = text.mid(close + 2, stageEnd - close - 2).trimmed().toString();
    read.percent = percent;
    return read;
}

} // namespace

SteamCmdLine readSteamCmdLine(QStringView line) {
    const QStringView text = line.trimmed();
    if (text.startsWith(u"Update state ("))
        return progressLine(text);
    SteamCmdLine read;
    if (text.startsWith(u"Success! App '")) { // "fully installed.", "already up to date."
        read.kind = SteamCmdLine::Kind::Success;
    } else if (text.startsWith(u"Error! App '")) {
        // "Error! App '90' state is 0x202 after update job."
        static constexpr QStringView stateIs = u"' state is ";
        read.kind = SteamCmdLine::Kind::Error;
        const qsizetype at = text.indexOf(stateIs);
        // The state is read from after "state is " up to the next space or the line end: "0x202"
        // in the example.
        if (at > 0) {
            const QStringView after = text.mid(at + stateIs.size());
            const QStringView state =
                after.first(after.indexOf(u' ') < 0 ? after.size() : after.indexOf(u' '));
            // A state that is not hex leaves state empty, but the line still counts as an Error.
            if (isStateText(state))
                read.state = state.toString();
        }
    }
    return read;
}

} // namespace tw
