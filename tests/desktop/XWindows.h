#pragma once
// What the X server says about windows, asked from a connection of the test's own: map state, the
// window manager's WM_STATE, owner pid, title, class, place in the stacking order, the window tree.

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace tw::test {

class XWindows {
public:
    // Connects to `display` (empty: $DISPLAY).
    explicit XWindows(const QString& display = {});
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool connected() const;
    xcb_window_t root() const { return m_root; }
    // A window manager has announced itself (EWMH _NET_SUPPORTING_WM_CHECK on the root window).
    bool windowManagerReady();
    // A tray host owns the system-tray selection of the screen.
    bool trayHostReady();

    // ICCCM WM_STATE as the window manager set it; `none` when the window has no WM_STATE.
    enum class WmState { none = -1, withdrawn = 0, normal = 1, iconic = 3 };
    WmState wmState(xcb_window_t window);
    // XCB_MAP_STATE_UNMAPPED, _UNVIEWABLE or _VIEWABLE; -1 when the window is gone.
    int mapState(xcb_window_t window);
    bool viewable(xcb_window_t window) { return mapState(window) == XCB_MAP_STATE_VIEWABLE; }
    bool overrideRedirect(xcb_window_t window);
    qint64 pid(xcb_window_t window);
    QString title(xcb_window_t window);   // _NET_WM_NAME, else WM_NAME
    QString wmClass(xcb_window_t window); // "instance.class"
    // Width and height; an empty size when the window is gone.
    std::pair<int, int> size(xcb_window_t window);

    std::vector<xcb_window_t> children(xcb_window_t window); // bottom to top
    xcb_window_t parent(xcb_window_t window);
    // The child of the root window that holds `window` (its frame under a window manager).
    xcb_window_t topAncestor(xcb_window_t window);
    // Every window under `top` (not `top` itself), depth first.
    std::vector<xcb_window_t> descendants(xcb_window_t top);
    // Whether `window` (its frame, under a window manager) is the topmost shown top-level window,
    // leaving out the tray host and menus.
    bool onTop(xcb_window_t window);

    // The windows of process `pid` whose title starts with `titlePrefix`, anywhere in the tree.
    std::vector<xcb_window_t> windowsOf(qint64 pid, const QString& titlePrefix = {});
    // The viewable windows of process `pid` that a tray host (a top-level window of class
    // "trayer") has taken in: the shown tray icons of that process.
    std::vector<xcb_window_t> trayIconsOf(qint64 pid);

    // Asks `window` to close, as a window manager's close button does (WM_DELETE_WINDOW).
    void requestClose(xcb_window_t window);
    // The viewable children of the root window owned by `pid`: override-redirect windows such as
    // menus, and with no window manager every top-level window.
    std::vector<xcb_window_t> unmanagedWindowsOf(qint64 pid);

    // From now on the X server reports map and unmap events of `window` to this connection.
    void watch(xcb_window_t window);
    // The MapNotify events of watched windows received since the last call.
    int takeMapEvents();

private:
    xcb_atom_t atom(const char* name);
    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

} // namespace tw::test
