// Top-level windows on Windows: Z order, titles and owners of the test's own windows, and the
// show mode a started server's window gets.

#include "Support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

using tw::platform::topLevelWindows;
using tw::platform::TopWindow;
using namespace tw::test;

// A top-level window of this process, destroyed at the end of its scope.
class OwnWindow {
public:
    explicit OwnWindow(const std::string& title, bool visible = true) {
        static const wchar_t* const className = registerClass();
        m_window = CreateWindowExW(0, className, fromUtf8(title).wstring().c_str(), WS_OVERLAPPEDWINDOW, 20,
                                   20, 240, 120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (m_window == nullptr)
            throw std::runtime_error("CreateWindowExW failed");
        if (visible)
            show();
    }
    ~OwnWindow() { DestroyWindow(m_window); }
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;

    void show() { ShowWindow(m_window, SW_SHOWNOACTIVATE); }
    void raise() { SetWindowPos(m_window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }
    std::uintptr_t id() const { return reinterpret_cast<std::uintptr_t>(m_window); }

private:
    static const wchar_t* registerClass() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TarnwickPlatformTest";
        RegisterClassW(&windowClass);
        return windowClass.lpszClassName;
    }
    HWND m_window = nullptr;
};

std::vector<std::uintptr_t> idsAmong(const std::vector<TopWindow>& all,
                                     const std::vector<std::uintptr_t>& mine) {
    std::vector<std::uintptr_t> ids;
    for (const auto& w : all)
        if (std::find(mine.begin(), mine.end(), w.id) != mine.end())
            ids.push_back(w.id);
    return ids;
}

std::optional<TopWindow> listed(std::uintptr_t id) {
    for (const auto& w : topLevelWindows())
        if (w.id == id)
            return w;
    return std::nullopt;
}

// Topmost first, following restacking; titles in UTF-8, owner the creating process; hidden
// windows are not listed until shown, destroyed ones no more.
TEST(Windows, VisibleWindowsTopmostFirst) {
    OwnWindow a("tw Ünïcode HLDS ☃ 😀");
    OwnWindow b("tw window B");
    OwnWindow hidden("tw hidden HLDS", false);
    const std::vector<std::uintptr_t> mine = {a.id(), b.id(), hidden.id()};

    for (OwnWindow* top : {&a, &b, &a}) {
        top->raise();
        const std::uintptr_t below = top == &a ? b.id() : a.id();
        EXPECT_TRUE(eventually([&] {
            return idsAmong(topLevelWindows(), mine) == std::vector<std::uintptr_t>{top->id(), below};
        })) << "window "
            << top->id() << " raised";
    }
    const auto seen = listed(a.id());
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, "tw Ünïcode HLDS ☃ 😀");
    EXPECT_EQ(seen->pid, static_cast<std::int64_t>(GetCurrentProcessId()));

    hidden.show();
    hidden.raise();
    EXPECT_TRUE(eventually([&] { return idsAmong(topLevelWindows(), mine).front() == hidden.id(); }));
}

TEST(Windows, LongTitleCutAtCharacterBoundary) {
    std::string title = "xy";
    for (int i = 0; i < 2000; ++i)
        title += "😀"; // two UTF-16 units each, so the cut falls inside a pair
    OwnWindow w(title);
    const auto seen = listed(w.id());
    ASSERT_TRUE(seen.has_value());
    // Cut to whole characters, well past the 255 the launcher reads.
    EXPECT_GT(seen->title.size(), 255u);
    EXPECT_LT(seen->title.size(), title.size());
    EXPECT_EQ(seen->title, title.substr(0, seen->title.size()));
    EXPECT_EQ((seen->title.size() - 2) % 4, 0u) << "ends inside a four-byte character";
}

// The show mode reaches the started program (STARTUPINFO.wShowWindow), and its window is shown.
TEST(StartProgram, ShowsTheServerWindowAsAsked) {
    const std::string hlds = os::standinProgram("hlds.exe");
    const TempDir dir;
    for (const auto show :
         {tw::platform::WindowShow::NormalFocus, tw::platform::WindowShow::MaximizedFocus}) {
        const bool maximized = show == tw::platform::WindowShow::MaximizedFocus;
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        const auto pid = tw::platform::startProgram(hlds, {}, dir.str(), show);
        ASSERT_TRUE(pid.has_value());
        ASSERT_TRUE(eventually([&] { return windowOf(*pid).has_value(); }));
        const auto window = reinterpret_cast<HWND>(windowOf(*pid)->id);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(IsZoomed(window) != FALSE, maximized);
        EXPECT_TRUE(tw::platform::terminateProcess(*pid));
    }
}

} // namespace
