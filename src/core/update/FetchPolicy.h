#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace tw::fetch {

// The published version file is a few bytes; anything much larger is not it.
inline constexpr qint64 maxBodyBytes = 64 * 1024;
// Enough for a moved web site, few enough to end a redirect loop quickly.
inline constexpr int maxRedirects = 5;
// How long the fetch may go without receiving anything.
inline constexpr int transferTimeoutMs = 10'000;

// How the transfer itself ended, before the HTTP status is looked at.
enum class Transport {
    Completed,        // an HTTP answer arrived whole
    TimedOut,         // nothing arrived for too long
    TooManyRedirects, // more than maxRedirects redirects, or a loop
    TooLarge,         // the body grew past maxBodyBytes and the transfer was stopped
    Failed,           // no HTTP answer: host not found, connection refused, ...
};

struct FetchFacts {
    Transport transport = Transport::Failed;
    int status = 0; // the final HTTP status after redirects; 0 when none arrived
    QString detail; // the network layer's own words for a failed transport
};

// True when a body of `received` bytes so far, or of `announced` bytes in all (-1: not announced),
// is larger than the published version file can be.
bool exceedsBodyLimit(qint64 received, qint64 announced);

// Only a 2xx answer carries the published version file.
bool isSuccessStatus(int status);

// The message for a fetch from `host` that failed, naming the host; nothing when the body is the
// published version file.
std::optional<QString> fetchFailure(const FetchFacts& facts, const QString& host);

} // namespace tw::fetch
