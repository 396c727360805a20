// The image-name suffix rule used to find the server's processes.

#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

// One row: whether imageName ends with suffix, ignoring ASCII case.
struct SuffixCase {
    const char* imageName;
    const char* suffix;
    bool matches;
};

TEST(ImageName, EndsWithIgnoringAsciiCase) {
    // An empty suffix never matches, even against an empty name. A suffix longer than the name, as
    // with "exe" and ".exe", does not match either.
    const SuffixCase cases[] = {
        {"hlds.exe", "hlds.exe", true},
        {"HLDS.EXE", "hlds.exe", true},
        {"hlds.exe", "HLDS.EXE", true},
        {"HlDs.ExE", "hLdS.eXe", true},
        {"xhlds.exe", "hlds.exe", true},
        {"myhlds.exe", "HLDS.EXE", true},
        {"C:\\HL\\hlds.exe", "hlds.exe", true},
        {"hlds.exe2", "hlds.exe", false},
        {"hlds.ex", "hlds.exe", false},
        {"lds.exe", "hlds.exe", false},
        {"hlds_exe", "hlds.exe", false},
        {"hlds.exe", "", false},
        {"", "", false},
        {"", "hlds.exe", false},
        {"exe", ".exe", false},
        // Only ASCII letters fold: bytes of other characters compare exactly.
        {"SERVÉR.EXE", "servér.exe", false},
        {"servér.exe", "servér.exe", true},
    };
    for (const auto& c : cases) {
        // Names the failing row in the test output.
        SCOPED_TRACE(std::string("image \"") + c.imageName + "\", suffix \"" + c.suffix + "\"");
        EXPECT_EQ(tw::platform::imageNameEndsWith(c.imageName, c.suffix), c.matches);
    }
}

} // namespace
