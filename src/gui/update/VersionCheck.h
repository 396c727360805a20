#pragma once

#include "core/process/Starters.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QAction;
class QNetworkAccessManager;
class QNetworkReply;

namespace tw {

class LauncherSession;
class WindowMessages;

// What the version check needs besides its menu item.
struct VersionCheckSetup {
    QUrl versionUrl;              // empty: the published version file
    QString installedVersionFile; // the launcher's own twversion.txt
    ProgramStarter startProgram;  // null: the platform's own (the browser)
};

namespace fetch {
struct FetchFacts;
}

// "Version Check": fetches the published version file, keeps a copy in the Half-Life folder,
// shows both versions and, when they differ, opens the product's web site in a browser.
// The fetch runs in the background; the menu item stays disabled until the check has ended.
class VersionCheck final : public QObject {
    Q_OBJECT
public:
    VersionCheck(QAction& mnuVersion, VersionCheckSetup setup, const LauncherSession& session,
                 const WindowMessages& messages, QObject* parent);

    void mnuVersion_Click();
    bool isChecking() const { return !m_reply.isNull(); }
    // How long the fetch may go without receiving anything before it counts as failed.
    void setTransferTimeout(int milliseconds) { m_transferTimeoutMs = milliseconds; }

signals:
    // The check has ended, whatever its result.
    void checkFinished();

private:
    QUrl versionUrl() const;
    QString hostName() const;
    void watchBodySize(qint64 received, qint64 announced);
    void replyFinished();
    fetch::FetchFacts factsOf(QNetworkReply& reply) const;
    void endCheck();

    // The steps after a successful fetch (VersionCheckSteps.cpp).
    void compareWithPublished(const QByteArray& published);
    std::optional<QString> readInstalledVersion();
    std::optional<QString> readPublishedVersion(const QString& copyPath);
    void openWebSite();

    QAction& m_mnuVersion;
    VersionCheckSetup m_setup;
    const LauncherSession& m_session;
    const WindowMessages& m_messages;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_stoppedAsTooLarge = false;
    int m_transferTimeoutMs;
};

} // namespace tw
