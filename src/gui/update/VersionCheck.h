#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace tw {

class Form1;

namespace fetch {
struct FetchFacts;
}

// "Version Check": fetches the published version file, keeps a copy in the Half-Life folder,
// shows both versions and, when they differ, opens the product's web site in a browser.
// The fetch runs in the background; the menu item stays disabled until the check has ended.
class VersionCheck final : public QObject {
    Q_OBJECT
public:
    explicit VersionCheck(Form1& form);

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

    Form1& m_form;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_stoppedAsTooLarge = false;
    int m_transferTimeoutMs;
};

} // namespace tw
