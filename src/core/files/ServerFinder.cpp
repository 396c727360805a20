/*
 * Finds Half-Life server folders. Candidates come from each Steam root, from the library folders
 * listed in its libraryfolders.vdf files, and from fixed places under the home folder. The
 * listings are read by a small tokenizer followed by a key/value walk. Only candidates that hold
 * one of the search's server programs are kept, and each real folder appears once.
 */
#include "core/files/ServerFinder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QSet>
#include <optional>

namespace tw {

namespace {

const QString halfLifeInLibrary = QStringLiteral("steamapps/common/Half-Life");

struct VdfToken {
    QString text;
    bool brace = false; // an unquoted { or }
};

// Reads a quoted token starting after its opening quote; `at` ends after the closing quote.
QString quotedToken(const QString& text, qsizetype& at) {
    QString token;
    while (at < text.size() && text[at] != u'"') {
        const QChar c = text[at++];
        // A backslash as the very last character is kept as it is.
        if (c != u'\\' || at == text.size()) {
            token += c;
            continue;
        }
        const QChar escaped = text[at++];
        // So C:\\Games in the file reads as C:\Games, while an unknown pair such as \q keeps both
        // characters.
        if (escaped == u'n')
            token += u'\n';
        else if (escaped == u't')
            token += u'\t';
        else if (escaped == u'\\' || escaped == u'"')
            token += escaped;
        else
            token += QString(c) + escaped; // not an escape: both characters stay
    }
    // An unterminated token takes the rest of the text and leaves `at` past the end, which ends
    // the caller's loop.
    ++at; // the closing quote
    return token;
}

std::vector<VdfToken> vdfTokens(const QString& text) {
    std::vector<VdfToken> tokens;
    qsizetype at = 0;
    while (at < text.size()) {
        const QChar c = text[at];
        if (c.isSpace()) {
            ++at;
        } else if (c == u'/' && at + 1 < text.size() && text[at + 1] == u'/') {
            while (at < text.size() && text[at] != u'\n')
                ++at;
        } else if (c == u'{' || c == u'}') {
            tokens.push_back({QString(c), true});
            ++at;
        } else if (c == u'"') {
            ++at;
            tokens.push_back({quotedToken(text, at), false});
        } else {
            const qsizetype start = at;
            // A bare token ends at whitespace, a quote or a brace, so {"a"} gives three tokens.
            while (at < text.size() && !text[at].isSpace() && text[at] != u'"' && text[at] != u'{' &&
                   text[at] != u'}')
                ++at;
            tokens.push_back({text.mid(start, at - start), false});
        }
    }
    return tokens;
}

bool isNumber(const QString& text) {
    bool ok = false;
    // toUInt accepts only non-negative whole numbers, so "0" and "12" count but "-1" and "" do
    // not.
    text.toUInt(&ok);
    return ok;
}

QString readWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList steamLibraries(const QString& root) {
    // The root is itself a library and comes first. A folder that is listed again is removed later
    // by the canonical check.
    QStringList libraries{root};
    for (const char* listing : {"steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"})
        libraries += steamLibraryPaths(readWhole(QDir(root).filePath(QString::fromLatin1(listing))));
    return libraries;
}

bool holdsServer(const QString& folder, const QStringList& programs) {
    for (const QString& program : programs) {
        // The check uses isFile, so a folder that happens to carry a program's name does not
        // count.
        if (QFileInfo(QDir(folder).filePath(program)).isFile())
            return true;
    }
    return false;
}

} // namespace

ServerSearch usualServerSearch(const QString& home) {
    ServerSearch search;
    search.home = home;
    if (QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows) {
        search.steamRoots = {
            qEnvironmentVariable("ProgramFiles(x86)", QStringLiteral("C:/Program Files (x86)")) +
            QStringLiteral("/Steam")};
        search.serverPrograms = {QStringLiteral("hlds.exe")};
    } else {
        search.steamRoots = {home + QStringLiteral("/.steam/steam"),
                             home + QStringLiteral("/.local/share/Steam")};
        search.serverPrograms = {QStringLiteral("hlds_linux"), QStringLiteral("hlds.exe")};
    }
    return search;
}

QStringList steamLibraryPaths(const QString& vdfText) {
    QStringList paths;
    int depth = 0;
    std::optional<QString> key;
    // Tokens pair up as key then value. A brace moves the depth and resets any pending key, so a
    // key followed by a block is never taken with a value.
    for (const VdfToken& token : vdfTokens(vdfText)) {
        if (token.brace) {
            depth += token.text == u'{' ? 1 : -1;
            key.reset();
        } else if (!key) {
            key = token.text;
        } else {
            const bool listsFolder = key->compare(QLatin1String("path"), Qt::CaseInsensitive) == 0 ||
                                     (depth == 1 && isNumber(*key));
            if (listsFolder && !token.text.isEmpty())
                paths << token.text;
            key.reset();
        }
    }
    return paths;
}

QStringList findServerFolders(const ServerSearch& search) {
    QStringList candidates;
    for (const QString& root : search.steamRoots) {
        for (const QString& library : steamLibraries(root))
            candidates << QDir(library).filePath(halfLifeInLibrary);
    }
    // An empty home adds no fallbacks, since QDir of an empty path means the current folder.
    if (!search.home.isEmpty()) {
        const QDir home(search.home);
        candidates << home.filePath(QStringLiteral("hlds"))
                   << home.filePath(QStringLiteral("Steam/") + halfLifeInLibrary)
                   << home.filePath(QStringLiteral(".steam/steam/") + halfLifeInLibrary);
    }

    QStringList found;
    QSet<QString> seen; // one folder reached through several links is offered once
    for (const QString& candidate : candidates) {
        if (!holdsServer(candidate, search.serverPrograms))
            continue;
        const QString folder = QDir::cleanPath(candidate);
        // canonicalFilePath resolves links. The folder exists here because holdsServer found a
        // file inside it.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen.insert(canonical);
        // The first spelling met is kept, in its cleaned form rather than its canonical form.
        found << folder;
    }
    return found;
}

} // namespace tw
