#pragma once

#include <QStringList>

namespace tw {

// The chase-camera modes; an entry's position is the mode written to server.cfg.
QStringList chaseCamModes();
// The schedule's hours " 0" .. " 23" in signed number form.
QStringList hourEntries();
// The schedule's minutes "00" .. "09", then " 10" .. " 59" in signed number form.
QStringList minuteEntries();

} // namespace tw
