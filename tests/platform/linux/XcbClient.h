#pragma once
// A small X client for the tests: creates top-level windows with chosen names and pids, restacks
// and destroys them. It talks to the server directly, independent of the code under test.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace tw::test {

class XcbClient {
public:
    explicit XcbClient(const char* display = nullptr) {
        int screenNumber = 0;
        m_conn = xcb_connect(display, &screenNumber);
        if (xcb_connection_has_error(m_conn) != 0) {
            xcb_disconnect(m_conn);
            throw std::runtime_error("cannot connect to the X server");
        }
        auto it = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
    }
    ~XcbClient() { xcb_disconnect(m_conn); }
    XcbClient(const XcbClient&) = delete;
    XcbClient& operator=(const XcbClient&) = delete;

    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    }

    // A top-level window; each name is set only when given (netName as UTF8_STRING, wmName as
    // STRING, i.e. Latin-1 bytes).
    xcb_window_t create(const std::optional<std::string>& netName, const std::optional<std::string>& wmName,
                        std::uint32_t pid, bool map = true) {
        const xcb_window_t w = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, w, m_root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (netName)
            setText(w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), *netName);
        if (wmName)
            setText(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, *wmName);
        if (pid != 0)
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                                1, &pid);
        if (map)
            xcb_map_window(m_conn, w);
        sync();
        return w;
    }

    // Puts `w` on top: directly without a window manager, through _NET_ACTIVE_WINDOW with one.
    void raise(xcb_window_t w, bool throughWindowManager) {
        if (throughWindowManager) {
            xcb_client_message_event_t ev{};
            ev.response_type = XCB_CLIENT_MESSAGE;
            ev.format = 32;
            ev.window = w;
            ev.type = atom("_NET_ACTIVE_WINDOW");
            ev.data.data32[0] = 2; // a pager asks: honoured without focus-stealing rules
            ev.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(m_conn, 0, m_root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&ev));
        } else {
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(m_conn, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        }
        sync();
    }

    // Sets a list of 32-bit items (windows, atoms, cardinals); an empty list deletes the property.
    void setList(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                 const std::vector<std::uint32_t>& items) {
        if (items.empty())
            xcb_delete_property(m_conn, w, property);
        else
            xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, w, property, type, 32,
                                static_cast<std::uint32_t>(items.size()), items.data());
        sync();
    }

    xcb_window_t root() const { return m_root; }

    void destroy(xcb_window_t w) {
        xcb_destroy_window(m_conn, w);
        sync();
    }

    void sync() { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

private:
    void setText(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& text) {
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
    }

    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = 0;
};

} // namespace tw::test
