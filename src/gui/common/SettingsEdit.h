#pragma once

#include "core/settings/ServerSettings.h"

#include <functional>

namespace tw {

// Takes a changed value into the settings as an edit of the form is taken: saved at once, and a
// failed save told to the operator (after one, the next only once a save has worked again). A part
// that changes a setting by a rule of its own reads the settings and hands the new value here; the
// control that shows the setting follows the settings.
using SettingsEdit = std::function<void(const ServerSettings& value)>;

} // namespace tw
