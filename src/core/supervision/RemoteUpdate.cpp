/*
 * Drives an update that another program carries out. start asks for it over the control socket,
 * then a 300 ms timer asks for the status until the reply says done or no reply comes, turning
 * each answer into progress or the final result. running() is the timer being active.
 */
#include "core/supervision/RemoteUpdate.h"

#include "core/control/ControlClient.h"

#include <QJsonObject>

namespace tw {

namespace {
constexpr int pollMs = 300;

QJsonObject request(const char* command) {
    return {{QStringLiteral("command"), QString::fromLatin1(command)}};
}
} // namespace

RemoteUpdate::RemoteUpdate(QString halfLifeFolder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(halfLifeFolder)) {
    m_poll.setInterval(pollMs);
    connect(&m_poll, &QTimer::timeout, this, &RemoteUpdate::poll);
}

// An empty string means the update began. Otherwise the text says why not, taken from the exchange
// or from the supervisor's own error.
QString RemoteUpdate::start(bool validate) {
    if (running())
        return QStringLiteral("An update of the server is already running.");
    QJsonObject asked = request("update");
    asked.insert(QStringLiteral("validate"), validate);
    const ControlExchange begun = sendControlRequest(m_folder, asked);
    if (!begun.answered())
        return begun.error;
    if (!begun.reply.value(QStringLiteral("ok")).toBool())
        return begun.reply.value(QStringLiteral("error")).toString();
    m_cancelled = false;
    m_poll.start();
    return {};
}

void RemoteUpdate::cancel() {
    if (!running())
        return;
    m_cancelled = true;
    // Polling goes on, and the outcome still comes from the status replies. m_cancelled is kept
    // for the case where those replies stop.
    sendControlRequest(m_folder, request("update-cancel"));
}

void RemoteUpdate::poll() {
    const ControlExchange exchange = sendControlRequest(m_folder, request("update-status"));
    // A supervisor that stops answering ends the following at once, and the result keeps whether a
    // cancel was asked for.
    if (!exchange.answered()) {
        ServerUpdateResult lost;
        lost.cancelled = m_cancelled;
        lost.message =
            QStringLiteral("The supervisor stopped answering during the update: ") + exchange.error;
        finish(lost);
        return;
    }
    const QJsonObject& reply = exchange.reply;
    if (reply.value(QStringLiteral("done")).toBool()) {
        ServerUpdateResult result;
        result.ok = reply.value(QStringLiteral("updated")).toBool();
        result.cancelled = reply.value(QStringLiteral("cancelled")).toBool();
        result.message = reply.value(QStringLiteral("message")).toString();
        finish(result);
        return;
    }
    // A reply that is neither done nor running gives nothing this time. A missing percent becomes
    // -1, as SteamCMD progress has it for no percentage.
    if (reply.value(QStringLiteral("running")).toBool())
        emit progress({reply.value(QStringLiteral("stage")).toString(),
                       reply.value(QStringLiteral("percent")).toDouble(-1),
                       reply.value(QStringLiteral("run")).toInt(),
                       reply.value(QStringLiteral("maxRuns")).toInt()});
}

void RemoteUpdate::finish(const ServerUpdateResult& result) {
    m_poll.stop();
    emit finished(result);
}

} // namespace tw
