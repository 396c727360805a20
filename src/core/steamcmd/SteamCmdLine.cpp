#include "core/steamcmd/SteamCmdLine.h"

#include <QRegularExpression>

namespace tw {

SteamCmdLine readSteamCmdLine(QStringView line) {
    SteamCmdLine read;
    const QStringView text = line.trimmed();
    if (text.startsWith(u"Update state (")) {
        static const QRegularExpression progress(QStringLiteral(
            R"(^Update state \((0x[0-9A-Fa-f]+)\) ([^,]+), progress: ([0-9]+(?:\.[0-9]+)?) \()"));
        const QRegularExpressionMatch match = progress.match(text);
        if (!match.hasMatch())
            return read;
        bool ok = false;
        const double percent = match.capturedView(3).toDouble(&ok);
        if (!ok || percent > 100)
            return read;
        read.kind = SteamCmdLine::Kind::Progress;
        read.state = match.captured(1);
        read.stage = match.captured(2).trimmed();
        read.percent = percent;
    } else if (text.startsWith(u"Success! App '")) { // "fully installed.", "already up to date."
        read.kind = SteamCmdLine::Kind::Success;
    } else if (text.startsWith(u"Error! App '")) {
        static const QRegularExpression error(
            QStringLiteral(R"(^Error! App '[0-9]+' state is (0x[0-9A-Fa-f]+))"));
        const QRegularExpressionMatch match = error.match(text);
        read.kind = SteamCmdLine::Kind::Error;
        read.state = match.hasMatch() ? match.captured(1) : QString();
    }
    return read;
}

} // namespace tw
