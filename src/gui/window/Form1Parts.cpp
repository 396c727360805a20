/*
 * Gathers references to the main window's parts for tests; as a friend of Form1 it reads the
 * window's private pointers directly.
 */
#include "gui/window/Form1Parts.h"

namespace tw {

Form1Parts partsOf(Form1& window) {
    // Each part pointer is dereferenced, so call this only on a fully constructed window; the
    // braced values follow Form1Parts' field order.
    return {window.m_env,
            *window.m_session,
            *window.m_settings,
            *window.m_supervision,
            window.m_supervision->supervisor(),
            *window.m_serverCfg,
            *window.m_mapCycle,
            *window.m_server,
            *window.m_scheduler,
            *window.m_tray,
            *window.m_versionCheck,
            *window.m_console,
            *window.m_players};
}

} // namespace tw
