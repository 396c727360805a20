#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tw {

// Why `url` cannot be a webhook ("only http and https addresses can be used"); nothing when it can.
// An empty text is no webhook and no problem.
std::optional<QString> webhookUrlProblem(const QString& url);

struct WebhookTimings {
    std::chrono::milliseconds timeout{10000};   // a try without a whole answer by then has failed
    std::chrono::milliseconds firstPause{2000}; // before the first retry; doubled before each next
    int retries = 3;
};

// Posts JSON bodies to a webhook without ever waiting for it: each send runs on its own, retried
// after growing pauses, then dropped with a note. The address is a secret: no note, failure or
// answer tells it (Qt's error texts name it, so they are never passed on).
class WebhookSender final : public QObject {
    Q_OBJECT
public:
    explicit WebhookSender(WebhookTimings timings = {}, QObject* parent = nullptr);
    ~WebhookSender() override;

    // Sends `body` to `url`; `what` names it in the note if it is dropped ("crashed").
    void send(const QUrl& url, const QByteArray& body, const QString& what);
    // One try, no retry: `done` gets the answer's status ("200 OK") or why there was none.
    void sendOnce(const QUrl& url, const QByteArray& body, std::function<void(bool ok, QString result)> done);

signals:
    // A line for the console: an alert was dropped after its last try.
    void note(const QString& text);
    // A body was received by the webhook (a 2xx answer).
    void delivered(const QString& what);

private:
    void attempt(const QUrl& url, const QByteArray& body, const QString& what, int triesLeft,
                 std::chrono::milliseconds pause);
    QNetworkReply* post(const QUrl& url, const QByteArray& body);

    WebhookTimings m_timings;
    QNetworkAccessManager* m_network = nullptr;
};

// What a finished reply tells, with no address in it: "200 OK", "the receiver answered 500",
// "no answer within 10 s", "the connection was refused". True when the receiver took it (2xx).
std::pair<bool, QString> webhookResult(QNetworkReply& reply, std::chrono::milliseconds timeout);

} // namespace tw
