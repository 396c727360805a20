// The one command line given to CreateProcessW: its quoting, checked against the system's own
// parser (CommandLineToArgvW), and what cannot be expressed in it.

#include "Support.h"
#include "platform/win32/CommandLine.h"

#include <gtest/gtest.h>
#include <windows.h>
// needs windows.h first
#include <shellapi.h>

namespace {

using tw::platform::win32_backend::buildCommandLine;
using tw::platform::win32_backend::quoteArgument;
using namespace tw::test;

std::vector<std::string> parsedBySystem(const std::string& commandLine) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(fromUtf8(commandLine).wstring().c_str(), &argc);
    std::vector<std::string> args;
    for (int i = 0; argv != nullptr && i < argc; ++i)
        args.push_back(toUtf8(std::filesystem::path(argv[i])));
    LocalFree(argv);
    return args;
}

// Quotes only where needed, and backslashes doubled only where they stand before a quote.
TEST(QuoteArgument, MinimalForm) {
    const struct {
        std::string argument;
        std::string quoted;
    } cases[] = {
        {"cstrike", "cstrike"},
        {"C:\\Half-Life\\", "C:\\Half-Life\\"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\Half Life\\", "\"C:\\Half Life\\\\\""},
        {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quoteArgument(c.argument), c.quoted) << c.argument;
}

// Whatever the arguments hold, the system's parser gives back exactly the program and the vector.
TEST(BuildCommandLine, SystemParserGivesBackTheVector) {
    const std::vector<std::string> args = {
        "-game",
        "",
        " ",
        "two words",
        "a\"b",
        "\"",
        "\"\"",
        "\\",
        "\\\\",
        "\\\"",
        "end\\",
        "end\\\\",
        "C:\\Half Life\\",
        "a\\\\\"b c",
        "x\\y z",
        "\t",
        "line\nbreak",
        "Grüße ☃ 😀",
        "%PATH% ^& |",
    };
    for (const std::string program : {"hlds.exe", "C:\\Half Life\\hlds.exe", "bin/serverdoc.exe"}) {
        SCOPED_TRACE(program);
        const auto line = buildCommandLine(program, args);
        ASSERT_TRUE(line.has_value());
        std::vector<std::string> expected = {program};
        expected.insert(expected.end(), args.begin(), args.end());
        EXPECT_EQ(parsedBySystem(*line), expected) << *line;
    }
}

// A double quote cannot be part of a Windows file name, nor of the command line's program part.
TEST(BuildCommandLine, RefusesProgramsItCannotExpress) {
    for (const std::string program : {"", "hl\"ds.exe", "\"hlds.exe\""})
        EXPECT_FALSE(buildCommandLine(program, {"-game"}).has_value()) << program;
}

// Text that is not UTF-8 has no UTF-16 form: nothing is started rather than something else.
TEST(StartProgram, RefusesTextThatIsNotUtf8) {
    const TempDir dir;
    const ScopedEnv log("TARNWICK_STANDIN_LOG", dir.str() + "/starts.log");
    const std::string serverDoc = os::standinProgram("serverdoc.exe");
    const std::string bad = "\xff\xfe not UTF-8";
    const struct {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        std::string folder;
    } cases[] = {
        {"argument", serverDoc, {"-game", bad}, dir.str()},
        {"folder", serverDoc, {}, dir.str() + "/" + bad},
        {"program", dir.str() + "/" + bad, {}, dir.str()},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(
            tw::platform::startProgram(c.program, c.args, c.folder, tw::platform::WindowShow::NormalFocus))
            << c.what;
    EXPECT_TRUE(tw::standin::readStartRecords(dir.str() + "/starts.log").empty()) << "something did run";
}

} // namespace
