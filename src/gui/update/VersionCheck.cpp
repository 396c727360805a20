// The fetch of the published version file.
#include "gui/update/VersionCheck.h"

#include "BuildConfig.h"
#include "core/update/FetchPolicy.h"
#include "gui/common/WindowMessages.h"

#include <QAction>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tw {

using fetch::FetchFacts;
using fetch::Transport;

// The transfer timeout starts at fetch::transferTimeoutMs; setTransferTimeout changes it for the
// requests made after the call.
VersionCheck::VersionCheck(QAction& mnuVersion, VersionCheckSetup setup, const LauncherSession& session,
                           const WindowMessages& messages, QObject* parent)
    : QObject(parent)
    , m_mnuVersion(mnuVersion)
    , m_setup(std::move(setup))
    , m_session(session)
    , m_messages(messages)
    , m_network(new QNetworkAccessManager(this))
    , m_transferTimeoutMs(fetch::transferTimeoutMs) {
    connect(&m_mnuVersion, &QAction::triggered, this, &VersionCheck::mnuVersion_Click);
}

// An empty URL in the setup means the published file, built from build::versionHost and
// build::versionPath over plain http.
QUrl VersionCheck::versionUrl() const {
    const QUrl& chosen = m_setup.versionUrl;
    if (!chosen.isEmpty())
        return chosen;
    return QUrl(QStringLiteral("http://") + QString::fromUtf8(build::versionHost) +
                QString::fromUtf8(build::versionPath));
}

QString VersionCheck::hostName() const {
    const QUrl url = versionUrl();
    // port() is -1 when the URL names none, so only the host is shown; with a port it becomes
    // "host:8080".
    return url.port() < 0 ? url.host() : url.host() + QLatin1Char(':') + QString::number(url.port());
}

void VersionCheck::mnuVersion_Click() {
    // one check at a time; the disabled menu item says so, this guards every other caller
    if (isChecking())
        return;
    m_mnuVersion.setEnabled(false);
    // Cleared here so an earlier fetch stopped for size does not mark this one.
    m_stoppedAsTooLarge = false;

    QNetworkRequest request(versionUrl());
    request.setTransferTimeout(m_transferTimeoutMs);
    // Redirects may not go from https to http, there are at most fetch::maxRedirects of them, and
    // a cached copy is never used.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(fetch::maxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    m_reply = m_network->get(request);
    // The body size is watched while it arrives, so an oversized file is stopped early instead of
    // being read whole.
    connect(m_reply, &QNetworkReply::downloadProgress, this, &VersionCheck::watchBodySize);
    connect(m_reply, &QNetworkReply::finished, this, &VersionCheck::replyFinished);
}

void VersionCheck::watchBodySize(qint64 received, qint64 announced) {
    if (!fetch::exceedsBodyLimit(received, announced) || m_stoppedAsTooLarge)
        return;
    m_stoppedAsTooLarge = true;
    m_reply->abort(); // finishes the reply at once
}

FetchFacts VersionCheck::factsOf(QNetworkReply& reply) const {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply.error();
    // an HTTP error status arrives as one of the reply's content or server errors
    const bool httpStatusError =
        (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
        (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);

    // Checked first because the abort in watchBodySize ends the reply as cancelled, which would
    // otherwise be reported as a timeout; bytesAvailable with no announced size (-1) also catches
    // a body that reached its limit in its last chunk.
    if (m_stoppedAsTooLarge || fetch::exceedsBodyLimit(reply.bytesAvailable(), -1))
        return {Transport::TooLarge, status, {}};
    // the transfer timeout ends the reply as cancelled; nothing else here cancels it
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return {Transport::TimedOut, status, {}};
    if (error == QNetworkReply::TooManyRedirectsError)
        return {Transport::TooManyRedirects, status, {}};
    // An HTTP error with a real status, such as 404 arriving as ContentNotFoundError, counts as
    // Completed, and fetchFailure judges it by the status.
    if (error != QNetworkReply::NoError && !(httpStatusError && status > 0))
        return {Transport::Failed, status, reply.errorString()};
    return {Transport::Completed, status, {}};
}

void VersionCheck::replyFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    // deleteLater frees the reply only after this call returns, so readAll below still works.
    reply->deleteLater();
    if (const std::optional<QString> failure = fetch::fetchFailure(factsOf(*reply), hostName()))
        m_messages.showMessage(*failure, QMessageBox::Warning);
    else
        compareWithPublished(reply->readAll());
    endCheck();
}

void VersionCheck::endCheck() {
    // Clearing m_reply makes isChecking false and lets the next click start a fetch; this runs
    // after both a failure and a comparison.
    m_reply = nullptr;
    m_mnuVersion.setEnabled(true);
    emit checkFinished();
}

} // namespace tw
