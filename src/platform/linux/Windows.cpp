// Top-level windows through xcb. All property requests of one scan are sent before the first
// reply is awaited, so a scan costs two or three round trips to the X server however many windows
// there are.
//
// Z order: a window manager that publishes _NET_CLIENT_LIST_STACKING (named in _NET_SUPPORTED,
// and alive by _NET_SUPPORTING_WM_CHECK) knows the stacking of its clients, mapped or minimised;
// without one, every child of the root window, mapped or not, is a top-level window. Both lists
// run bottom-to-top and are reversed.

#include "platform/Platform.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <xcb/xcb.h>

namespace tw::platform {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

enum AtomIndex {
    NetClientListStacking,
    NetSupportingWmCheck,
    NetSupported,
    NetWmName,
    NetWmPid,
    Utf8String,
    AtomCount
};
constexpr std::array<const char*, AtomCount> atomNames = {"_NET_CLIENT_LIST_STACKING",
                                                          "_NET_SUPPORTING_WM_CHECK",
                                                          "_NET_SUPPORTED",
                                                          "_NET_WM_NAME",
                                                          "_NET_WM_PID",
                                                          "UTF8_STRING"};

// Titles longer than this are cut (at a character boundary); the launcher looks at far fewer.
constexpr std::uint32_t titleWords = 1024;

// One connection, opened on first use and kept. It follows DISPLAY: when that changes, or the
// server has gone away, the next scan connects anew.
class Display {
public:
    ~Display() { disconnect(); }

    bool ensure() {
        const char* env = std::getenv("DISPLAY");
        if (env == nullptr || *env == '\0') {
            disconnect();
            return false;
        }
        if (m_conn != nullptr && (xcb_connection_has_error(m_conn) != 0 || m_name != env))
            disconnect();
        if (m_conn != nullptr)
            return true;
        int screenNumber = 0;
        m_conn = xcb_connect(env, &screenNumber);
        if (xcb_connection_has_error(m_conn) != 0) {
            disconnect();
            return false;
        }
        m_name = env;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
        for (int i = 0; i < screenNumber && it.rem > 0; ++i)
            xcb_screen_next(&it);
        if (it.rem == 0) {
            disconnect();
            return false;
        }
        m_root = it.data->root;
        std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
        for (std::size_t i = 0; i < AtomCount; ++i)
            cookies[i] = xcb_intern_atom(m_conn, 0, static_cast<std::uint16_t>(std::strlen(atomNames[i])),
                                         atomNames[i]);
        for (std::size_t i = 0; i < AtomCount; ++i) {
            XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_conn, cookies[i], nullptr));
            m_atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
        if (xcb_connection_has_error(m_conn) != 0) {
            disconnect();
            return false;
        }
        return true;
    }

    xcb_connection_t* conn() const { return m_conn; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(AtomIndex i) const { return m_atoms[i]; }

private:
    void disconnect() {
        if (m_conn != nullptr)
            xcb_disconnect(m_conn);
        m_conn = nullptr;
        m_name.clear();
    }

    xcb_connection_t* m_conn = nullptr;
    std::string m_name;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    std::array<xcb_atom_t, AtomCount> m_atoms{};
};

std::mutex displayMutex;
Display& display() {
    static Display d;
    return d;
}

XcbReply<xcb_get_property_reply_t> takeProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    std::free(error); // BadWindow: the window has gone since it was listed
    return reply;
}

// The 32-bit items of a WINDOW or ATOM list property.
std::vector<std::uint32_t> itemList(const xcb_get_property_reply_t* reply, xcb_atom_t type) {
    if (reply == nullptr || reply->type != type || reply->format != 32)
        return {};
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    return {items, items + xcb_get_property_value_length(reply) / 4};
}

std::vector<xcb_window_t> windowList(const xcb_get_property_reply_t* reply) {
    return itemList(reply, XCB_ATOM_WINDOW);
}

std::string latin1ToUtf8(const char* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Drops a character cut in half where a long title was truncated.
void trimPartialUtf8(std::string& s) {
    std::size_t i = s.size();
    std::size_t continuation = 0;
    while (i > 0 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80 && continuation < 3) {
        --i;
        ++continuation;
    }
    if (i == 0)
        return;
    const auto lead = static_cast<unsigned char>(s[i - 1]);
    const std::size_t needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (needed > continuation)
        s.resize(i - 1);
}

bool textProperty(const xcb_get_property_reply_t* reply) {
    return reply != nullptr && reply->type != XCB_ATOM_NONE && reply->format == 8;
}

std::string titleFrom(const Display& d, const xcb_get_property_reply_t* netName,
                      const xcb_get_property_reply_t* wmName) {
    const xcb_get_property_reply_t* reply = nullptr;
    if (textProperty(netName) && netName->type == d.atom(Utf8String))
        reply = netName;
    else if (textProperty(wmName))
        reply = wmName;
    if (reply == nullptr)
        return {};
    const char* text = static_cast<const char*>(xcb_get_property_value(reply));
    auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
    while (length > 0 && text[length - 1] == '\0')
        --length;
    // WM_NAME of type STRING is Latin-1; UTF8_STRING (and the ASCII part of COMPOUND_TEXT) pass as is.
    std::string title =
        reply->type == XCB_ATOM_STRING ? latin1ToUtf8(text, length) : std::string(text, length);
    if (reply->bytes_after > 0)
        trimPartialUtf8(title);
    return title;
}

struct WindowRequests {
    xcb_get_property_cookie_t netName;
    xcb_get_property_cookie_t wmName;
    xcb_get_property_cookie_t pid;
};

WindowRequests requestWindow(const Display& d, xcb_window_t w) {
    xcb_connection_t* c = d.conn();
    return {xcb_get_property(c, 0, w, d.atom(NetWmName), XCB_GET_PROPERTY_TYPE_ANY, 0, titleWords),
            xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, titleWords),
            xcb_get_property(c, 0, w, d.atom(NetWmPid), XCB_ATOM_CARDINAL, 0, 1)};
}

// Collects the replies of requestWindow(); nothing when the window has gone in the meantime.
std::optional<TopWindow> takeWindow(const Display& d, xcb_window_t w, const WindowRequests& req) {
    xcb_connection_t* c = d.conn();
    const auto netName = takeProperty(c, req.netName);
    const auto wmName = takeProperty(c, req.wmName);
    const auto pid = takeProperty(c, req.pid);
    // Every request on a destroyed window fails; the pid request always names an existing atom.
    if (!pid)
        return std::nullopt;
    TopWindow window;
    window.id = w;
    window.title = titleFrom(d, netName.get(), wmName.get());
    if (pid->type == XCB_ATOM_CARDINAL && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
        window.pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()));
    return window;
}

std::vector<TopWindow> takeWindows(const Display& d, const std::vector<xcb_window_t>& bottomToTop,
                                   const std::vector<WindowRequests>& requests) {
    // Replies are taken in the order they were asked for: xcb keeps those read ahead in a queue
    // that is cheap to take from the front only.
    std::vector<TopWindow> result;
    result.reserve(bottomToTop.size());
    for (std::size_t i = 0; i < bottomToTop.size(); ++i) {
        if (auto window = takeWindow(d, bottomToTop[i], requests[i]))
            result.push_back(std::move(*window));
    }
    std::reverse(result.begin(), result.end());
    return result;
}

void discardWindows(const Display& d, const std::vector<WindowRequests>& requests) {
    for (const auto& req : requests) {
        xcb_discard_reply(d.conn(), req.netName.sequence);
        xcb_discard_reply(d.conn(), req.wmName.sequence);
        xcb_discard_reply(d.conn(), req.pid.sequence);
    }
}

std::vector<WindowRequests> requestWindows(const Display& d, const std::vector<xcb_window_t>& windows) {
    std::vector<WindowRequests> requests;
    requests.reserve(windows.size());
    for (const auto w : windows)
        requests.push_back(requestWindow(d, w));
    return requests;
}

std::vector<TopWindow> scan(const Display& d) {
    xcb_connection_t* c = d.conn();
    const xcb_window_t root = d.root();

    // Round trip 1: what the window manager publishes on the root window.
    const auto stackingCookie =
        xcb_get_property(c, 0, root, d.atom(NetClientListStacking), XCB_ATOM_WINDOW, 0, UINT32_MAX / 4);
    const auto checkCookie =
        xcb_get_property(c, 0, root, d.atom(NetSupportingWmCheck), XCB_ATOM_WINDOW, 0, 1);
    const auto supportedCookie =
        xcb_get_property(c, 0, root, d.atom(NetSupported), XCB_ATOM_ATOM, 0, UINT32_MAX / 4);
    const auto stacking = windowList(takeProperty(c, stackingCookie).get());
    const auto check = windowList(takeProperty(c, checkCookie).get());
    const auto supported = itemList(takeProperty(c, supportedCookie).get(), XCB_ATOM_ATOM);
    const bool publishesStacking =
        std::find(supported.begin(), supported.end(), d.atom(NetClientListStacking)) != supported.end();

    // A manager that keeps the list is trusted even while the list is empty: the root's children
    // are then its own frames and helper windows, not the applications' windows.
    if (publishesStacking && !check.empty()) {
        // Round trip 2: the manager's check window (a stale list from a manager that has exited
        // does not name itself there) together with the properties of every listed client.
        const auto selfCookie =
            xcb_get_property(c, 0, check.front(), d.atom(NetSupportingWmCheck), XCB_ATOM_WINDOW, 0, 1);
        const auto requests = requestWindows(d, stacking);
        const auto self = windowList(takeProperty(c, selfCookie).get());
        if (!self.empty() && self.front() == check.front())
            return takeWindows(d, stacking, requests);
        discardWindows(d, requests);
    }

    // Without a window manager: the children of the root, then their properties.
    xcb_generic_error_t* error = nullptr;
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), &error));
    std::free(error);
    if (!tree)
        return {};
    const auto* children = xcb_query_tree_children(tree.get());
    const std::vector<xcb_window_t> bottomToTop(children,
                                                children + xcb_query_tree_children_length(tree.get()));
    return takeWindows(d, bottomToTop, requestWindows(d, bottomToTop));
}

} // namespace

std::vector<TopWindow> topLevelWindows() {
    const std::lock_guard lock(displayMutex);
    Display& d = display();
    if (!d.ensure())
        return {};
    auto windows = scan(d);
    if (xcb_connection_has_error(d.conn()) != 0)
        return {}; // the server went away during the scan; the next call reconnects
    return windows;
}

} // namespace tw::platform
