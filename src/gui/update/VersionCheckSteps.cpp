// The steps after the published version file has arrived: keep a copy, read both versions,
// compare them and point the operator at the web site when they differ.
#include "BuildConfig.h"
#include "core/files/TextFile.h"
#include "core/session/LauncherSession.h"
#include "core/update/DownloadedCopy.h"
#include "core/update/VersionNumber.h"
#include "gui/common/WindowMessages.h"
#include "gui/update/OpenInBrowser.h"
#include "gui/update/VersionCheck.h"

#include <QDir>

namespace tw {

void VersionCheck::compareWithPublished(const QByteArray& published) {
    // the copy is written and read back under one name, so it is one file on every file system
    const QString copyPath = downloadedCopyPath(m_session.halfLifePath());
    if (const Outcome failed = writeDownloadedCopy(m_session.halfLifePath(), published)) {
        m_messages.reportError(ErrorControl::whileOpening(copyPath, *failed));
        return;
    }

    const std::optional<QString> client = readInstalledVersion();
    if (!client)
        return;
    const std::optional<QString> server = readPublishedVersion(copyPath);
    if (!server)
        return;

    m_messages.showMessage(QStringLiteral("Client = [") + *client + QStringLiteral("] Server = [") + *server +
                           QLatin1Char(']'));
    if (sameVersion(*client, *server))
        m_messages.showMessage(QStringLiteral("Current version [") + *server +
                                   QStringLiteral("] installed on client"),
                               QMessageBox::Information);
    else
        openWebSite();
}

std::optional<QString> VersionCheck::readInstalledVersion() {
    const QString& path = m_setup.installedVersionFile;
    const QString shown = QDir::toNativeSeparators(path);
    auto text = readTextFile(path);
    if (std::holds_alternative<Failure>(text)) {
        m_messages.showMessage(QStringLiteral("The installed version file %1 cannot be read: %2.")
                                   .arg(shown, std::get<Failure>(text).description()),
                               QMessageBox::Warning);
        return std::nullopt;
    }
    std::optional<QString> version = versionText(std::get<QString>(text));
    if (!version)
        m_messages.showMessage(QStringLiteral("The installed version file %1 holds no version.").arg(shown),
                               QMessageBox::Warning);
    return version;
}

std::optional<QString> VersionCheck::readPublishedVersion(const QString& copyPath) {
    auto text = readTextFile(copyPath);
    if (auto* failure = std::get_if<Failure>(&text)) {
        m_messages.reportError(ErrorControl::whileOpening(copyPath, *failure));
        return std::nullopt;
    }
    std::optional<QString> version = versionText(std::get<QString>(text));
    if (!version)
        m_messages.showMessage(QStringLiteral("The version file from %1 holds no version.").arg(hostName()),
                               QMessageBox::Warning);
    return version;
}

void VersionCheck::openWebSite() {
    const ProgramStarter& start = m_setup.startProgram;
    if (openInBrowser(QString::fromUtf8(build::webSite),
                      start ? start : ProgramStarter(platform::startProgram)))
        return;
    // no browser, or it would not start: tell the operator where to look instead
    m_messages.showMessage(QStringLiteral("Please go to ") + QString::fromUtf8(build::webSite) +
                           QStringLiteral(" for updates"));
}

} // namespace tw
