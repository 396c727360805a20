#pragma once
// The one command line CreateProcessW takes, built from a program and an argument vector so that
// the started program's parser (CommandLineToArgvW, or the C runtime's) gives back exactly that
// vector. Plain text work on UTF-8: the characters that matter are ASCII.

#include <optional>
#include <string>
#include <vector>

namespace tw::platform::win32_backend {

// One argument as the parsers read it back: left as it is when it holds no blank, tab, newline,
// vertical tab or double quote and is not empty; otherwise in double quotes, with each double
// quote and the backslashes right before it escaped by backslashes, and the backslashes before
// the closing quote doubled. Backslashes elsewhere stay single.
std::string quoteArgument(const std::string& argument);

// The program, then the quoted arguments, separated by single blanks. The program is read by
// different rules (up to the next quote, backslashes plain), so it is quoted when it holds a blank
// or a tab and cannot hold a double quote at all: nothing when it does, or when it is empty.
std::optional<std::string> buildCommandLine(const std::string& program, const std::vector<std::string>& args);

} // namespace tw::platform::win32_backend
