#pragma once

#include "core/process/Supervisor.h"

#include <QString>

namespace tw {

// A line for the console and the journal about why a server ended, e.g. "The server ended by itself
// after 12 s (3 quick exits in a row)."
QString serverEndText(const ServerEnd& end);

} // namespace tw
