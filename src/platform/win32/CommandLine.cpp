/*
 * Builds the single command line for CreateProcessW. buildCommandLine checks the program, quotes
 * it only when it holds a blank or tab, then appends each argument after one blank as
 * quoteArgument renders it. quoteArgument returns the text unchanged unless needsQuotes finds it
 * empty or holding whitespace or a double quote.
 */
#include "platform/win32/CommandLine.h"

namespace tw::platform::win32_backend {

namespace {
bool needsQuotes(const std::string& text) {
    return text.empty() || text.find_first_of(" \t\n\v\"") != std::string::npos;
}
} // namespace

std::string quoteArgument(const std::string& argument) {
    if (!needsQuotes(argument))
        return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    // Backslashes are only counted until the next character shows whether they stand before a
    // quote. For the text a, backslash, quote, b, the count of 1 puts 1*2+1 = 3 backslashes before
    // the quote.
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') // every backslash before a quote is escaped, and the quote itself
            quoted.append(backslashes * 2 + 1, '\\');
        else
            quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\'); // the closing quote must stay a quote
    quoted += '"';
    return quoted;
}

std::optional<std::string> buildCommandLine(const std::string& program,
                                            const std::vector<std::string>& args) {
    if (program.empty() || program.find('"') != std::string::npos)
        return std::nullopt;
    // A program without blanks or tabs goes in bare; otherwise it is wrapped in quotes with no
    // escaping, which is why a quote inside it is refused above.
    std::string line = program.find_first_of(" \t") == std::string::npos ? program : "\"" + program + "\"";
    for (const auto& arg : args) {
        line += ' ';
        line += quoteArgument(arg);
    }
    return line;
}

} // namespace tw::platform::win32_backend
