/*
 * Turns an alert body into HTTP POSTs on a network manager made at first use, and turns each
 * finished reply into a pass-or-fail sentence. send starts a chain of attempts: webhookResult
 * judges each reply. A 2xx answer emits delivered. Any other outcome either schedules the next
 * attempt after a pause that doubles each time or, with no tries left, emits note. sendOnce makes
 * one post and hands the judged result to its callback. The timeout both limits each transfer and
 * is quoted in the no-answer sentence.
 */
#include "core/alerts/WebhookSender.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tw {

std::optional<QString> webhookUrlProblem(const QString& url) {
    if (url.isEmpty())
        return std::nullopt;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return QStringLiteral("The webhook address is not a valid URL.");
    if (parsed.scheme() != u"http" && parsed.scheme() != u"https")
        return QStringLiteral("Only http and https addresses can be used for a webhook.");
    if (parsed.host().isEmpty())
        return QStringLiteral("The webhook address names no host.");
    return std::nullopt;
}

std::pair<bool, QString> webhookResult(QNetworkReply& reply, std::chrono::milliseconds timeout) {
    // A status attribute exists only when an HTTP answer arrived, so its presence separates the
    // receiver's verdict from a network failure.
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        const QString phrase = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (code >= 200 && code < 300)
            return {true,
                    phrase.isEmpty() ? QString::number(code) : QStringLiteral("%1 %2").arg(code).arg(phrase)};
        return {false, QStringLiteral("the receiver answered %1").arg(code)};
    }
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return {false, QStringLiteral("the connection was refused")};
    case QNetworkReply::HostNotFoundError:
        return {false, QStringLiteral("the receiver's host was not found")};
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        // The limit is rounded up to whole seconds: 10000 ms reads "10 s", 1500 ms reads "2 s".
        return {false, QStringLiteral("no answer within %1 s")
                           .arg(std::chrono::ceil<std::chrono::seconds>(timeout).count())};
    case QNetworkReply::RemoteHostClosedError:
        return {false, QStringLiteral("the receiver closed the connection")};
    case QNetworkReply::SslHandshakeFailedError:
        return {false, QStringLiteral("the receiver's TLS certificate was not accepted")};
    default:
        // Other errors are told by their enum number alone, so no text from the reply reaches the
        // note.
        return {false, QStringLiteral("network error %1").arg(int(reply.error()))};
    }
}

WebhookSender::WebhookSender(WebhookTimings timings, QObject* parent)
    : QObject(parent)
    , m_timings(timings) {}

WebhookSender::~WebhookSender() = default;

QNetworkReply* WebhookSender::post(const QUrl& url, const QByteArray& body) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A request that stalls this long is aborted, and webhookResult turns that abort into the
    // no-answer sentence.
    request.setTransferTimeout(int(m_timings.timeout.count()));
    if (!m_network) // made at the first alert: a supervisor whose server never fails carries none
        m_network = new QNetworkAccessManager(this);
    return m_network->post(request, body);
}

void WebhookSender::send(const QUrl& url, const QByteArray& body, const QString& what) {
    attempt(url, body, what, m_timings.retries, m_timings.firstPause);
}

void WebhookSender::attempt(const QUrl& url, const QByteArray& body, const QString& what, int triesLeft,
                            std::chrono::milliseconds pause) {
    QNetworkReply* reply = post(url, body);
    connect(reply, &QNetworkReply::finished, this, [=, this] {
        reply->deleteLater();
        const auto [ok, result] = webhookResult(*reply, m_timings.timeout);
        if (ok) {
            emit delivered(what);
            return;
        }
        // With the default timings there are 1 + 3 tries, after pauses of 2, 4 and 8 s, so the
        // note reads "(4 tries)".
        if (triesLeft <= 0) {
            emit note(QStringLiteral("The alert \"%1\" was not sent: %2 (%3 tries).")
                          .arg(what, result)
                          .arg(m_timings.retries + 1));
            return;
        }
        // Each retry posts anew with one try fewer and twice the pause; url, body and what are
        // captured by value, so the caller's arguments need not outlive the chain.
        QTimer::singleShot(pause, this, [=, this] { attempt(url, body, what, triesLeft - 1, pause * 2); });
    });
}

void WebhookSender::sendOnce(const QUrl& url, const QByteArray& body,
                             std::function<void(bool ok, QString result)> done) {
    QNetworkReply* reply = post(url, body);
    connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
        reply->deleteLater();
        const auto [ok, result] = webhookResult(*reply, m_timings.timeout);
        done(ok, result);
    });
}

} // namespace tw
