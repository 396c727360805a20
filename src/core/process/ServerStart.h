#pragma once

#include "platform/Platform.h"

#include <QString>
#include <optional>

namespace tw {

// What to start for one server start, made afresh from the settings at that moment: the request,
// or the message that tells the operator why nothing can be started.
struct ServerStart {
    std::optional<platform::StartRequest> request;
    QString problem;
};

} // namespace tw
