/*
 * Holds the rules for judging a version file fetch: the body size cap, which HTTP statuses count
 * as success, and the operator's message for a fetch that failed. fetchFailure decides success
 * from the transport and the status, then reasonFor picks the words, with a transport problem
 * taking precedence over the status.
 */
#include "core/update/FetchPolicy.h"

namespace tw::fetch {

bool exceedsBodyLimit(qint64 received, qint64 announced) {
    return received > maxBodyBytes || announced > maxBodyBytes;
}

bool isSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}

namespace {

QString reasonFor(const FetchFacts& facts) {
    switch (facts.transport) {
    case Transport::TimedOut:
        return QStringLiteral("it did not answer in time");
    case Transport::TooManyRedirects:
        return QStringLiteral("it redirected too many times");
    case Transport::TooLarge:
        // With maxBodyBytes at 65536 this reads "64 KiB".
        return QStringLiteral("the answer is larger than %1 KiB").arg(maxBodyBytes / 1024);
    case Transport::Failed:
        return facts.detail.isEmpty() ? QStringLiteral("the connection failed") : facts.detail;
    case Transport::Completed:
        break;
    }
    return QStringLiteral("it answered with HTTP status %1").arg(facts.status);
}

} // namespace

std::optional<QString> fetchFailure(const FetchFacts& facts, const QString& host) {
    if (facts.transport == Transport::Completed && isSuccessStatus(facts.status))
        return std::nullopt;
    return QStringLiteral("Could not get the version file from %1: %2.").arg(host, reasonFor(facts));
}

} // namespace tw::fetch
