// Top-level windows: Z order, titles and owners, with a window manager (the test display) and
// without one (a private bare X server).

#include "Support.h"
#include "XcbClient.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawnp so that Xvfb starts with this test's environment.
extern char** environ;

namespace {

using tw::platform::topLevelWindows;
using tw::platform::TopWindow;
using namespace tw::test;

// Keeps only the ids of this test's own windows, in the order the listing gave them. A shared
// display may hold other windows, and this way their presence does not matter while the order of
// ours is still checked.
std::vector<std::uintptr_t> idsAmong(const std::vector<TopWindow>& all,
                                     const std::vector<xcb_window_t>& mine) {
    std::vector<std::uintptr_t> ids;
    for (const auto& w : all)
        if (std::find(mine.begin(), mine.end(), w.id) != mine.end())
            ids.push_back(w.id);
    return ids;
}

// The window manager's stacking list is used: the windows come back as the clients themselves
// (not the manager's frames), topmost first, and follow restacking.
TEST(WindowsWithWindowManager, ClientsTopmostFirst) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "these tests need an X display with a window manager";
    XcbClient x;
    const auto pid = static_cast<std::uint32_t>(getpid());
    const xcb_window_t a = x.create("tw managed A", std::nullopt, pid);
    const xcb_window_t b = x.create("tw managed B", std::nullopt, pid);
    const std::vector<xcb_window_t> mine = {a, b};
    // The manager adds new windows to its list some time after they are created, so the check is
    // retried through eventually rather than made once.
    ASSERT_TRUE(eventually([&] { return idsAmong(topLevelWindows(), mine).size() == 2; }));

    // Raising a, then b, then a again checks both orders, and checks that a moves back on top
    // after losing it. After b is raised, for example, the expected order is {b, a}.
    for (const xcb_window_t top : {a, b, a}) {
        x.raise(top, true);
        const xcb_window_t below = top == a ? b : a;
        EXPECT_TRUE(eventually([&] {
            return idsAmong(topLevelWindows(), mine) == std::vector<std::uintptr_t>{top, below};
        })) << "window "
            << top << " raised";
    }
    const auto all = topLevelWindows();
    const auto it = std::find_if(all.begin(), all.end(), [&](const auto& w) { return w.id == b; });
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->title, "tw managed B");
    // The pid handed to create is reported back as the window's owner.
    EXPECT_EQ(it->pid, getpid());
}

// A private X server without a window manager: the root's children are the top-level windows.
class BareServer : public ::testing::Test {
protected:
    // One Xvfb serves the whole suite. With -displayfd 3, it writes its display number and a
    // newline to descriptor 3, which the dup2 makes the pipe's write end. Its stderr goes to
    // /dev/null.
    static void SetUpTestSuite() {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv = {
            const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"), const_cast<char*>("3"),
            const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        const_cast<char*>("-screen"),
            const_cast<char*>("0"),         const_cast<char*>("640x480x24"), nullptr};
        const int spawned = posix_spawnp(&s_xvfb, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its copy of the write end, so the read below sees end of file if Xvfb
        // exits without writing, instead of blocking.
        close(fds[1]);
        ASSERT_EQ(spawned, 0) << "Xvfb is needed for this test";
        std::string number;
        char c = 0;
        // Reads up to the newline. A report of "99\n", for example, gives the display ":99".
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not report its display";
        s_display = ":" + number;
    }
    static void TearDownTestSuite() {
        // s_xvfb stays 0 when the spawn failed, so there is no process to stop.
        if (s_xvfb > 0) {
            kill(s_xvfb, SIGTERM);
            waitpid(s_xvfb, nullptr, 0);
        }
    }

    static inline pid_t s_xvfb = 0;
    static inline std::string s_display;
    // Points DISPLAY at the private server for as long as each test's fixture lives, since
    // topLevelWindows follows DISPLAY.
    ScopedEnv m_display{"DISPLAY", s_display};
};

TEST_F(BareServer, RootChildrenTopmostFirstWithTitlesAndOwners) {
    XcbClient x(s_display.c_str());
    // Both names: _NET_WM_NAME wins. WM_NAME only: Latin-1 turned into UTF-8. Unmapped and
    // nameless windows count too.
    const xcb_window_t a = x.create("Ünïcode HLDS ☃", "old name", 4242);
    // The byte \xe9 is Latin-1 é and is expected back as UTF-8 "café".
    const xcb_window_t b = x.create(std::nullopt, "caf\xe9 hlds", 0);
    const xcb_window_t c = x.create(std::nullopt, std::nullopt, 77, false);

    auto shape = [](const std::vector<TopWindow>& all) {
        std::vector<std::tuple<std::uintptr_t, std::string, std::int64_t>> out;
        for (const auto& w : all)
            out.emplace_back(w.id, w.title, w.pid);
        return out;
    };
    using Row = std::tuple<std::uintptr_t, std::string, std::int64_t>;
    const Row rowA{a, "Ünïcode HLDS ☃", 4242};
    const Row rowB{b, "café hlds", 0};
    const Row rowC{c, "", 77};

    // With no manager, each new window is stacked above its siblings. Created a, b, c, they list
    // topmost first as c, b, a.
    EXPECT_EQ(shape(topLevelWindows()), (std::vector<Row>{rowC, rowB, rowA}));
    x.raise(a, false);
    // a moves above c, and c and b keep their order.
    EXPECT_EQ(shape(topLevelWindows()), (std::vector<Row>{rowA, rowC, rowB}));
    x.destroy(c);
    EXPECT_EQ(shape(topLevelWindows()), (std::vector<Row>{rowA, rowB}));
    x.destroy(a);
    x.destroy(b);
    // The suite shares one server, so each test destroys its windows and leaves the root empty for
    // the next.
    EXPECT_TRUE(topLevelWindows().empty());
}

// A window manager is believed while it lives: its stacking list gives the windows, even when
// empty (the root's other children are its frames). Once it has gone, its stale list is ignored.
TEST_F(BareServer, ManagerListUsedWhileManagerLives) {
    XcbClient x(s_display.c_str());
    const xcb_window_t a = x.create("client A", std::nullopt, 1);
    const xcb_window_t b = x.create("client B", std::nullopt, 2);
    const xcb_window_t frame = x.create(std::nullopt, std::nullopt, 0);
    const xcb_window_t check = x.create(std::nullopt, std::nullopt, 0, false);
    const xcb_atom_t stacking = x.atom("_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t checkAtom = x.atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t supported = x.atom("_NET_SUPPORTED");
    // The check window names itself and the root names it. Together with _NET_SUPPORTED, this is
    // how a live manager is recognised.
    x.setList(check, checkAtom, XCB_ATOM_WINDOW, {check});
    x.setList(x.root(), checkAtom, XCB_ATOM_WINDOW, {check});
    x.setList(x.root(), supported, XCB_ATOM_ATOM, {x.atom("_NET_WM_NAME"), stacking});
    auto ids = [] {
        std::vector<std::uintptr_t> out;
        for (const auto& w : topLevelWindows())
            out.push_back(w.id);
        return out;
    };

    // frame is a child of the root but is absent from the list, so it is not reported.
    x.setList(x.root(), stacking, XCB_ATOM_WINDOW, {b, a}); // bottom-to-top
    EXPECT_EQ(ids(), (std::vector<std::uintptr_t>{a, b}));
    x.setList(x.root(), stacking, XCB_ATOM_WINDOW, {a, b});
    EXPECT_EQ(ids(), (std::vector<std::uintptr_t>{b, a}));
    x.setList(x.root(), stacking, XCB_ATOM_WINDOW, {});
    // The empty list is still believed, even though a, b, frame and check are all children of the
    // root.
    EXPECT_EQ(ids(), std::vector<std::uintptr_t>{});

    x.setList(x.root(), stacking, XCB_ATOM_WINDOW, {b, a});
    x.destroy(check); // the manager has gone and left its properties behind
    // The list is ignored and the root's children are used. check is gone, and frame was created
    // after b, so the order is frame, b, a.
    EXPECT_EQ(ids(), (std::vector<std::uintptr_t>{frame, b, a}));

    // Clears the manager's root properties so later tests on this server see no manager.
    x.setList(x.root(), stacking, XCB_ATOM_WINDOW, {});
    x.setList(x.root(), checkAtom, XCB_ATOM_WINDOW, {});
    x.setList(x.root(), supported, XCB_ATOM_ATOM, {});
    for (const xcb_window_t w : {a, b, frame})
        x.destroy(w);
}

TEST_F(BareServer, LongTitleCutAtCharacterBoundary) {
    XcbClient x(s_display.c_str());
    std::string title = "x";
    // 3000 two-byte é after one "x" makes a title of 6001 bytes.
    for (int i = 0; i < 3000; ++i)
        title += "é";
    const xcb_window_t w = x.create(title, std::nullopt, 0);
    const auto all = topLevelWindows();
    ASSERT_EQ(all.size(), 1u);
    // A long title is cut to a whole number of characters, well past the 255 the launcher reads.
    const std::string& seen = all[0].title;
    EXPECT_GT(seen.size(), 255u);
    EXPECT_LT(seen.size(), title.size());
    EXPECT_EQ(seen, title.substr(0, seen.size()));
    // The title is one byte followed by two-byte characters, so any cut at a character boundary
    // leaves an odd length.
    EXPECT_EQ(seen.size() % 2, 1u) << "ends inside a two-byte character";
    x.destroy(w);
}

TEST_F(BareServer, FollowsDisplayAndToleratesNone) {
    XcbClient x(s_display.c_str());
    const xcb_window_t w = x.create("tw follows display", std::nullopt, 0);
    ASSERT_EQ(topLevelWindows().size(), 1u);
    {
        // An unset DISPLAY yields an empty list rather than a failure, and so does an unreachable
        // one below.
        const ScopedEnv none("DISPLAY", std::nullopt);
        EXPECT_TRUE(topLevelWindows().empty());
    }
    {
        const ScopedEnv nowhere("DISPLAY", "/nonexistent/socket:0");
        EXPECT_TRUE(topLevelWindows().empty());
    }
    // Once the scopes end and DISPLAY is restored, the listing reaches the server again.
    const auto back = topLevelWindows();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].id, w);
    x.destroy(w);
}

} // namespace
