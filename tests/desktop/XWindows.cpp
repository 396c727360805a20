/*
 * Queries one X display over a single xcb connection, opened in the constructor and closed in the
 * destructor, with the root window of the named screen as the start of every search. Each query is
 * a blocking request and reply whose reply is freed through owned(). Finders such as windowsOf()
 * and trayIconsOf() walk the whole tree with descendants() and read properties window by window.
 * watch() and takeMapEvents() go together: the first selects structure events on a window, the
 * second later counts the map events that arrived.
 */
#include "XWindows.h"

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace tw::test {

namespace {

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb replies are malloc'd and belong to the caller; wrapping each at once frees it on every
// return path, and a null reply from a failed request simply stays null.
template <typename Reply> ReplyPtr<Reply> owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

} // namespace

XWindows::XWindows(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    m_connection = xcb_connect(display.isEmpty() ? nullptr : name.constData(), &screenNumber);
    // On a failed connection the root is not looked up; the connection object still exists and the
    // destructor disconnects it.
    if (xcb_connection_has_error(m_connection) != 0)
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;
}

XWindows::~XWindows() {
    xcb_disconnect(m_connection);
}

bool XWindows::connected() const {
    return m_root != XCB_NONE && xcb_connection_has_error(m_connection) == 0;
}

bool XWindows::windowManagerReady() {
    return !property(m_root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty();
}

bool XWindows::trayHostReady() {
    auto reply = owned(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atom("_NET_SYSTEM_TRAY_S0")), nullptr));
    return reply && reply->owner != XCB_NONE;
}

xcb_atom_t XWindows::atom(const char* name) {
    // only_if_exists is 0, so the server creates the atom if no client has yet; a failed request
    // gives XCB_ATOM_NONE.
    auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(qstrlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

QByteArray XWindows::property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    auto reply = owned(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

XWindows::WmState XWindows::wmState(xcb_window_t window) {
    const xcb_atom_t wmStateAtom = atom("WM_STATE");
    const QByteArray value = property(window, wmStateAtom, wmStateAtom);
    if (value.size() < 4)
        return WmState::none;
    std::uint32_t state = 0;
    // The state is the first 32-bit item, which xcb hands over in host byte order; a shorter value
    // means WM_STATE isn't set.
    std::copy_n(value.constData(), 4, reinterpret_cast<char*>(&state));
    return static_cast<WmState>(state);
}

int XWindows::mapState(xcb_window_t window) {
    auto reply = owned(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    // -1 when the query fails, as for a window that is gone.
    return reply ? reply->map_state : -1;
}

qint64 XWindows::pid(xcb_window_t window) {
    const QByteArray value = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (value.size() < 4)
        return 0;
    std::uint32_t pid = 0;
    std::copy_n(value.constData(), 4, reinterpret_cast<char*>(&pid));
    return pid;
}

QString XWindows::title(xcb_window_t window) {
    const QByteArray utf8 = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    if (!utf8.isEmpty())
        return QString::fromUtf8(utf8);
    // Falls back on WM_NAME, read as Latin-1, when there is no UTF-8 name.
    return QString::fromLatin1(property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

QString XWindows::wmClass(xcb_window_t window) {
    QByteArray value = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (value.endsWith('\0'))
        value.chop(1);
    // WM_CLASS holds instance and class, each ended by a NUL: "xterm\0XTerm\0" becomes
    // "xterm.XTerm".
    return QString::fromLatin1(value.replace('\0', '.'));
}

std::pair<int, int> XWindows::size(xcb_window_t window) {
    auto reply = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    return reply ? std::pair<int, int>{reply->width, reply->height} : std::pair<int, int>{};
}

std::vector<xcb_window_t> XWindows::children(xcb_window_t window) {
    auto reply = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!reply)
        return {};
    const xcb_window_t* first = xcb_query_tree_children(reply.get());
    // The X server lists children in stacking order, bottom first.
    return {first, first + xcb_query_tree_children_length(reply.get())};
}

xcb_window_t XWindows::parent(xcb_window_t window) {
    auto reply = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    return reply ? reply->parent : XCB_NONE;
}

xcb_window_t XWindows::topAncestor(xcb_window_t window) {
    // Climbs until the next parent is the root, giving the root's child that holds the window, its
    // frame under a reparenting window manager; a root child returns itself, and a failed query
    // stops the climb.
    for (xcb_window_t up = parent(window); up != XCB_NONE && up != m_root; up = parent(up))
        window = up;
    return window;
}

std::vector<xcb_window_t> XWindows::descendants(xcb_window_t top) {
    std::vector<xcb_window_t> all;
    for (xcb_window_t child : children(top)) {
        all.push_back(child);
        // Depth first: each child is followed by its whole subtree, at one round trip per window.
        const std::vector<xcb_window_t> below = descendants(child);
        all.insert(all.end(), below.begin(), below.end());
    }
    return all;
}

bool XWindows::onTop(xcb_window_t window) {
    const xcb_window_t top = topAncestor(window);
    xcb_window_t highest = XCB_NONE;
    for (xcb_window_t child : children(m_root)) { // bottom to top
        if (!viewable(child) || overrideRedirect(child))
            continue;
        bool trayHost = wmClass(child).contains(QLatin1String("trayer"));
        // A root child counts as the tray host when it or any window inside it has trayer in its
        // class; it is left out so the highest other window decides.
        for (xcb_window_t inside : descendants(child))
            trayHost = trayHost || wmClass(inside).contains(QLatin1String("trayer"));
        if (!trayHost)
            highest = child;
    }
    // True when the window's top-level ancestor is the highest window that remains.
    return highest == top;
}

bool XWindows::overrideRedirect(xcb_window_t window) {
    auto reply = owned(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->override_redirect;
}

std::vector<xcb_window_t> XWindows::windowsOf(qint64 wantedPid, const QString& titlePrefix) {
    std::vector<xcb_window_t> found;
    for (xcb_window_t window : descendants(m_root)) {
        if (pid(window) == wantedPid && title(window).startsWith(titlePrefix))
            found.push_back(window);
    }
    return found;
}

std::vector<xcb_window_t> XWindows::trayIconsOf(qint64 wantedPid) {
    std::vector<xcb_window_t> icons;
    for (xcb_window_t host : descendants(m_root)) {
        if (!wmClass(host).contains(QLatin1String("trayer")))
            continue;
        for (xcb_window_t inside : descendants(host)) {
            // Icons are recognised by their own _NET_WM_PID inside a tray host's tree.
            if (pid(inside) == wantedPid && viewable(inside))
                icons.push_back(inside);
        }
    }
    // a host's frame and the host itself both carry the class
    std::sort(icons.begin(), icons.end());
    icons.erase(std::unique(icons.begin(), icons.end()), icons.end());
    return icons;
}

void XWindows::requestClose(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Sent to the window itself with an empty event mask, so only the client that made the window
    // receives it; the flush pushes out the buffered request.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}

std::vector<xcb_window_t> XWindows::unmanagedWindowsOf(qint64 wantedPid) {
    std::vector<xcb_window_t> found;
    // Only direct children of the root: a window that a window manager has put into a frame is no
    // longer one.
    for (xcb_window_t window : children(m_root)) {
        if (pid(window) == wantedPid && viewable(window))
            found.push_back(window);
    }
    return found;
}

void XWindows::watch(xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // StructureNotify on the window itself brings a MapNotify each time it is mapped.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

int XWindows::takeMapEvents() {
    // a round trip, so every event the server sent before now has arrived
    owned(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    int maps = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // 0x7f strips the bit marking events sent by other clients, so those map events count too;
        // every other event is dropped.
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
            ++maps;
        std::free(event);
    }
    return maps;
}

} // namespace tw::test
